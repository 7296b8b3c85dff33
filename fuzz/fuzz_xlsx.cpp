// Loads arbitrary bytes as a template package and, when that succeeds, copies every sheet into an
// output and saves it: broken zips, broken XML, missing parts and huge sheets must give an error,
// never a crash.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "AppError.h"
#include "Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const xlsx::Workbook tpl = xlsx::Workbook::fromBytes(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.bhtmp"));
        xlsx::Workbook out;
        out.copyStylesFrom(tpl);
        for (int i = 0; i < tpl.sheetCount() && i < 8; ++i) {
            xlsx::Sheet s = out.appendSheetCopy(tpl, i, QStringLiteral("Лист"));
            s.setText(0, 1, QStringLiteral("x"));
            s.copyCellStyle(0, 1, 1, 2);
        }
        (void)out.toBytes();
    } catch (const AppError&) {
    }
    return 0;
}
