#include "BookOrgFixture.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>

void BookOrgTest::SetUp() {
    startProgram();
    createDb();
    dialogs.reset();
}

void BookOrgTest::typeInto(QWidget* w, const QString& text) {
    QWidget* target = w;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        if (auto* le = spin->findChild<QLineEdit*>()) target = le;
    target->setFocus();
    QTest::keySequence(target, QKeySequence::SelectAll);
    keyText(target, text);
    // Leaving the field makes a number box take the typed value, as moving on does.
    QTest::keyClick(target, Qt::Key_Tab);
}
