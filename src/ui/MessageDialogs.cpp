/*
 * Builds each message or question as a QMessageBox on the stack, runs it with exec() and turns the
 * button that closed it into the return value. The box takes the window in front as its parent,
 * and its button icons are removed just before it is shown. Questions start on No, so a hasty
 * Enter declines.
 */
#include "MessageDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
// An open modal window is preferred, so that the box belongs to it and not to a window it blocks.
// With no active window the result is null and the box has no parent.
QWidget* parentWindow() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// Buttons carry their text only: some styles add pictures to the standard buttons.
void plainButtons(QMessageBox& box) {
    // Goes over the buttons present at this moment, so it must be called after the last one is
    // added.
    for (QAbstractButton* b : box.buttons())
        b->setIcon(QIcon());
}
} // namespace

// The match is on the opening words, case included: rewording one of these messages elsewhere
// changes its icon to a warning.
QMessageBox::Icon messageIcon(const QString& text) {
    // Requests and reports of what was done inform; everything else is a fault or a refusal.
    static const QStringList informing = {QStringLiteral("Отсутствует"), QStringLiteral("Взносы "),
                                          QStringLiteral("База данных восстановлена"),
                                          QStringLiteral("Загружено в книгу")};
    for (const QString& start : informing)
        if (text.startsWith(start)) return QMessageBox::Information;
    return QMessageBox::Warning;
}

void MessageDialogs::showMessage(const QString& text) {
    QMessageBox box(messageIcon(text), QStringLiteral("Бухтон"), text, QMessageBox::Ok, parentWindow());
    plainButtons(box);
    box.exec();
}

bool MessageDialogs::offer(const QString& text, const QString& action) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Бухтон"), text, QMessageBox::Ok,
                    parentWindow());
    QAbstractButton* chosen = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Ok);
    plainButtons(box);
    box.exec();
    // An added button has no standard code to compare, so its pointer is checked; closing the box
    // in another way gives false.
    return box.clickedButton() == chosen;
}

bool MessageDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Бухтон"), text, QMessageBox::Yes | QMessageBox::No,
                    parentWindow());
    box.setDefaultButton(QMessageBox::No);
    plainButtons(box);
    // Esc also answers No: Qt takes the only button with the No role as the escape button.
    return box.exec() == QMessageBox::Yes;
}

Dialogs::Answer MessageDialogs::ask(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Бухтон"), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    plainButtons(box);
    const int result = box.exec();
    return result == QMessageBox::Yes ? Answer::Yes : result == QMessageBox::No ? Answer::No : Answer::Cancel;
}
