#pragma once

#include <ostream>

#include <QDate>

#include "Money.h"

// Failures print amounts and dates as a person reads them, not as bytes.
inline void PrintTo(Money m, std::ostream* os) {
    *os << m.toPlainString(QLocale::c()).toStdString();
}
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
