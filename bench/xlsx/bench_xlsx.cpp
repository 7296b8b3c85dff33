// Workbook layer speed: N record rows of five cells (whole number, date text, description text,
// two amounts) written into a copied section sheet, each cell taking the first data row's style
// through copyCellStyle, then saved; against libxlsxwriter writing the same cells with a format,
// in the same run. Prints medians, the ratio and the time per row; fails nothing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "AppError.h"
#include "BenchSupport.h"
#include "Workbook.h"

namespace {

struct Record {
    QByteArray date;
    QByteArray description;
    double income;
    double expense;
};

std::vector<Record> makeRecords(int n) {
    std::vector<Record> records;
    records.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Record r;
        r.date = QStringLiteral("%1.%2.2024\r\nП/п %3")
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i)
                     .toUtf8();
        r.description =
            QStringLiteral("Поставка товара / Договор поставки № %1 от 01.01.2024 / ООО «Клиент %2»")
                .arg(i)
                .arg(i % 50)
                .toUtf8();
        r.income = (i % 997) * 10 + 0.25;
        r.expense = i % 3 == 0 ? (i % 501) * 3.5 : 0;
        records.push_back(std::move(r));
    }
    return records;
}

// A template of our own when the book templates are not beside the sources: one section sheet
// whose first data row (5) carries bordered, wrapped formats.
xlsx::Workbook makeTemplate() {
    const QString path = QStringLiteral(BUKHTON_TEMPLATES_DIR "/kudir2024usn.bhtmp");
    if (QFileInfo::exists(path)) return xlsx::Workbook::load(path);
    xlsx::Workbook wb;
    wb.appendSheet(QStringLiteral("Титул"));
    xlsx::Sheet s = wb.appendSheet(QStringLiteral("Раздел I"));
    xlsx::StyleDef def;
    def.thinBorders = true;
    def.wrap = true;
    const int xf = wb.addStyle(def);
    for (int c = 0; c < 5; ++c)
        s.setStyle(c, 5, xf);
    return wb;
}

double ours(const xlsx::Workbook& tpl, const std::vector<Record>& records, const QString& path) {
    QElapsedTimer t;
    t.start();
    xlsx::Workbook out;
    out.copyStylesFrom(tpl);
    xlsx::Sheet s = out.appendSheetCopy(tpl, 1, QStringLiteral("Раздел I стр.1"));
    const int first = 5;
    s.setRowCount(first + int(records.size()) + 10);
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const int row = first + int(i);
        s.setInteger(0, row, qint64(i) + 1);
        s.setText(1, row, QString::fromUtf8(r.date));
        s.setText(2, row, QString::fromUtf8(r.description));
        s.setNumber(3, row, r.income);
        s.setNumber(4, row, r.expense);
        if (row != first)
            for (int c = 0; c < 5; ++c)
                s.copyCellStyle(c, first, c, row);
    }
    out.save(path);
    return double(t.nsecsElapsed()) / 1e6;
}

double libxlsxwriter(const std::vector<Record>& records, const QString& path) {
    QElapsedTimer t;
    t.start();
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Раздел I стр.1");
    lxw_format* text = workbook_add_format(wb);
    format_set_border(text, LXW_BORDER_THIN);
    format_set_text_wrap(text);
    lxw_format* money = workbook_add_format(wb);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");
    const int first = 4; // zero-based row 5
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const lxw_row_t row = lxw_row_t(first + int(i));
        worksheet_write_number(ws, row, 0, double(i + 1), text);
        worksheet_write_string(ws, row, 1, r.date.constData(), text);
        worksheet_write_string(ws, row, 2, r.description.constData(), text);
        worksheet_write_number(ws, row, 3, r.income, money);
        worksheet_write_number(ws, row, 4, r.expense, money);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) std::fprintf(stderr, "libxlsxwriter failed\n");
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    try {
        const xlsx::Workbook tpl = makeTemplate();
        std::printf("%8s %12s %16s %8s %12s\n", "rows", "ours, ms", "libxlsxwriter, ms", "ratio",
                    "ours, us/row");
        // Sizes may be given on the command line; by default 1 000, 10 000 and 100 000 rows.
        std::vector<int> sizes;
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty()) sizes = {1000, 10000, 100000};
        for (const int n : sizes) {
            const std::vector<Record> records = makeRecords(n);
            const int runs = n >= 100000 ? 5 : n >= 10000 ? 9 : 21;
            std::vector<double> a, b;
            for (int k = 0; k < runs; ++k) { // alternated, so drift on a shared machine hits both
                a.push_back(ours(tpl, records, dir.filePath(QStringLiteral("ours.xlsx"))));
                b.push_back(libxlsxwriter(records, dir.filePath(QStringLiteral("lxw.xlsx"))));
            }
            const double ma = median(a), mb = median(b);
            std::printf("%8d %12.1f %16.1f %8.2f %12.2f\n", n, ma, mb, ma / mb, ma * 1000 / n);
            std::fflush(stdout);
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
    }
    return 0;
}
