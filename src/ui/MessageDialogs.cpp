#include "MessageDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QWidget* parentWindow() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}
} // namespace

void MessageDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Бухтон"), text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool MessageDialogs::confirm(const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Бухтон"), text, QMessageBox::Yes | QMessageBox::No,
                    parentWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
