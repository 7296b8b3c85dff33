#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Program.h"
#include "TestSupport.h"

class QAbstractButton;
class QWidget;
class RecordCard;

// The whole program in a temporary folder with a fresh database and one active book, for driving
// the record cards through their controls.
class CardsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TDM& dm() { return *prog->DM; }
    void exec(const QString& sql);
    QString scalar(const QString& sql);
    int count(const QString& table);
    int addBook(int year, bool active);

    // Runs `step` as soon as `target` is the active modal window. The step may schedule further
    // steps for windows it opens. A step that never comes fails the test and closes the windows.
    void whenModal(QWidget* target, std::function<void()> step);
    // Same, for a window found by a test of the active modal window.
    void whenModal(std::function<bool(QWidget*)> match, std::function<void()> step);

    void click(QAbstractButton* b);
    void pressEsc(QWidget* w);
    // Types `text` into a box the way a user does: select all, then the keys.
    void typeInto(QWidget* edit, const QString& text);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<Program> prog;
    int bookId = 0;
    int pending = 0;
    QObject* steps = nullptr;
};

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// The caption colour the quarter choice shows while the card is enabled.
QColor captionColour(QAbstractButton* b);
