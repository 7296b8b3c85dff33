#pragma once

#include <ostream>

#include "ProgramFixture.h"

// Failures print texts as texts. Internal linkage: other test files of the same program keep their own.
static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
static inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("\", \"")).prepend('"').append('"').toStdString() << ']';
}

class QWidget;

// The whole program in a temporary folder with a fresh, connected database, for the book and
// organisation cards.
class BookOrgTest : public ProgramTest {
protected:
    void SetUp() override;

    // Types into a field as the user does: select all, then the keys.
    static void typeInto(QWidget* w, const QString& text);
};
