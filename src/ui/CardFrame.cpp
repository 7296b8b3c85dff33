/*
 * Builds a card dialog around the caller's fields and, as a separate step, centres it by its
 * window frame.
 */
#include "CardFrame.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void centreOnMainWindow(QDialog* card) {
    QWidget* main = nullptr;
    // The walk does not stop at the first match, so the outermost visible window wins and hidden
    // owners are passed over.
    for (QWidget* w = card->parentWidget(); w; w = w->parentWidget())
        if (w->isWindow() && w->isVisible()) main = w;
    if (!main) return;
    QRect frame = card->frameGeometry();
    frame.moveCenter(main->frameGeometry().center());
    card->move(frame.topLeft());
}

QPushButton* layOutCard(QDialog* card, QLayout* fields) {
    auto* toolBar = new QFrame(card);
    toolBar->setFrameShape(QFrame::StyledPanel);
    auto* btnSave = new QPushButton(QStringLiteral("Сохранить"), toolBar);
    // Buttons in a dialog are auto-default, so without this Enter in a field could press it.
    btnSave->setAutoDefault(false);
    btnSave->setDefault(false);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(btnSave);
    bar->addStretch(1);

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(fields, 1);
    layout->addWidget(toolBar);
    return btnSave;
}
