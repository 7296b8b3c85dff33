// Feeds arbitrary texts and formats to the date reader: it must answer a date or the zero date.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "Functions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    const QString format = cut < 0 ? QStringLiteral("dd.mm.yyyy") : all.left(cut);
    const QString text = cut < 0 ? all : all.mid(cut + 1);
    const QDate d = strToDateFmt(format, text);
    if (!d.isValid()) __builtin_trap();
    (void)isoToDisplayDate(text);
    (void)dateInWords(text);
    return 0;
}
