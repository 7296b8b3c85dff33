#pragma once

#include <ostream>

#include <QString>

// Lets failed expectations print texts readably instead of as UTF-16 code units.
static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
