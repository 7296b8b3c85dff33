#include "DohodAktivTorgFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

void CardsTest::SetUp() {
    startProgram();
    createDb();
    bookId = addBook(2024, true);
    dialogs.reset();
}

void CardsTest::pressEsc(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Escape);
}

void CardsTest::typeInto(QWidget* edit, const QString& text) {
    QWidget* target = edit;
    if (auto* le = edit->findChild<QLineEdit*>()) target = le;
    target->setFocus();
    QTest::keySequence(target, QKeySequence::SelectAll);
    keyText(target, text);
    // Leaving the box makes it take the typed value, as moving to the next field does.
    QTest::keyClick(target, Qt::Key_Tab);
}

QColor captionColour(QAbstractButton* b) {
    return b->palette().color(QPalette::Active, QPalette::WindowText);
}
