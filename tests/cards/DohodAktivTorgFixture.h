#pragma once

#include <ostream>

#include "ProgramFixture.h"

class QAbstractButton;
class QWidget;
class RecordCard;

// The whole program in a temporary folder with a fresh database and one active book, for driving
// the record cards through their controls.
class CardsTest : public ProgramTest {
protected:
    void SetUp() override;

    // A NULL reads as empty text here.
    QString scalar(const QString& sql) { return ProgramTest::scalar(sql, QString()); }

    // Runs `step` as soon as `target` is the active modal window. The step may schedule further
    // steps for windows it opens. A step that never comes fails the test and closes the windows.
    void whenModal(QWidget* target, std::function<void()> step) {
        ProgramTest::whenModal(target, std::move(step), false);
    }
    // Same, for a window found by a test of the active modal window.
    void whenModal(std::function<bool(QWidget*)> match, std::function<void()> step) {
        ProgramTest::whenModal(std::move(match), std::move(step));
    }

    void pressEsc(QWidget* w);
    // Types `text` into a box the way a user does: select all, then the keys.
    void typeInto(QWidget* edit, const QString& text);

    int bookId = 0;
};

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The caption colour the quarter choice shows while the card is enabled.
QColor captionColour(QAbstractButton* b);
