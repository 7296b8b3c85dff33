#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Program.h"
#include "TestSupport.h"

// Failures print texts as texts. Internal linkage: other test files of the same program keep their own.
static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
static inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

class QWidget;

// Types `text` key by key; letters outside ASCII arrive as key events carrying their text, as a
// keyboard layout delivers them.
void bookOrgKeyText(QWidget* w, const QString& text);

// The whole program in a temporary folder with a fresh, connected database, for the book and
// organisation cards.
class BookOrgTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { program.reset(); }

    void exec(const QString& sql);
    // First column of the first row; "<no row>" or "<null>" when there is no value.
    QString scalar(const QString& sql);
    int addBook(int year, bool active, const QString& name);
    // Opens `window` modally through `open` and runs `inside` while it is up; closes it afterwards
    // when it is still open.
    void withModal(QWidget* window, const std::function<void()>& open, const std::function<void()>& inside);
    // Types into a field as the user does: select all, then the keys.
    static void typeInto(QWidget* w, const QString& text);

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<Program> program;
};
