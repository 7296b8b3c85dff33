// The printout of the "Налог" page: the calculation of the year's tax in the books' serif type,
// and the declaration's lines that come from the book.

#include <QDate>
#include <QLocale>

#include <algorithm>

#include "BookBlocks.h"
#include "ReportFunctions.h"
#include "RowFit.h"
#include "TaxReport.h"
#include "TaxRules.h"

using namespace Qt::StringLiterals;
using namespace reports;

namespace {

// Body type size in points. The cell styles and the row height measurements both use it, so a size
// written by hand in only one of them would make rows too low or too high for their text.
constexpr double kPt = 11;
const QString kFont = u"Times New Roman"_s;

// Style numbers handed out by one workbook's addStyle. They mean something only in that workbook,
// so they are defined once and passed by reference to each sheet writer.
struct Styles {
    int caption, plain, header, cell, money;
};

Styles defineStyles(xlsx::Workbook& wb) {
    using xlsx::HAlign, xlsx::VAlign, xlsx::NumFormat;
    // The number format comes last and defaults to General, so only the money style names one.
    auto def = [](double pt, bool bold, HAlign h, VAlign v, bool wrap, bool borders,
                  NumFormat fmt = NumFormat::General) {
        return xlsx::StyleDef{pt, bold, h, v, wrap, borders, kFont, fmt};
    };
    Styles s{};
    s.caption = wb.addStyle(def(14, true, HAlign::Center, VAlign::Center, true, false));
    s.plain = wb.addStyle(def(kPt, false, HAlign::Left, VAlign::Top, true, false));
    s.header = wb.addStyle(def(kPt, true, HAlign::Center, VAlign::Center, true, true));
    s.cell = wb.addStyle(def(kPt, false, HAlign::Left, VAlign::Top, true, true));
    // Money does not wrap: a number can't be broken over lines, so its column has to be wide
    // enough.
    s.money = wb.addStyle(def(kPt, false, HAlign::Right, VAlign::Top, false, true, NumFormat::Money));
    return s;
}

// The amount decides the kind of cell: when it is present the text is ignored, and an amount of
// zero is still written as a number, because the test is for presence and not for value.
void writeCell(xlsx::Sheet& sheet, int col, int row, const TaxCell& cell, const Styles& st) {
    if (cell.amount) {
        sheet.setNumber(col, row, cell.amount->toDouble());
        sheet.setStyle(col, row, st.money);
    } else {
        sheet.setText(col, row, cell.text);
        sheet.setStyle(col, row, st.cell);
    }
}

// A text across the columns first..last of its own row, as high as its lines.
void writeLine(xlsx::Sheet& sheet, int row, int last, double widthMm, const QString& text, int style) {
    sheet.setText(0, row, text);
    sheet.setStyle(0, row, style);
    // A table of one column has nothing to merge, so the call is skipped.
    if (last > 0) sheet.merge(0, row, last, row);
    // Spreadsheet programs don't fit the height of merged cells by themselves, so it is set here.
    // The text is measured in regular type at kPt whatever style is passed, so this suits the
    // plain style and not the larger bold caption.
    fitRowHeight(sheet, row, {{text, widthMm, TextFont{kPt, false}}});
}

// A row of column headers, as high as the longest of them wraps.
void writeHeaders(xlsx::Sheet& sheet, int row, const QStringList& headers, const std::vector<double>& widths,
                  const Styles& st) {
    std::vector<RowText> texts;
    for (int c = 0; c < int(headers.size()); ++c) {
        sheet.setText(c, row, headers[c]);
        sheet.setStyle(c, row, st.header);
        // Measured in bold, as the header style prints it. The widths need an entry for each
        // header, since the index is not checked.
        texts.push_back({headers[c], widths[size_t(c)], TextFont{kPt, true}});
    }
    fitRowHeight(sheet, row, texts);
}

void writeCalculation(xlsx::Workbook& wb, const Styles& st, const BookTax& tax, const QString& org) {
    const TaxTable table = taxTable(tax.input, tax.result);
    const int cols = int(table.headers.size());
    xlsx::Sheet sheet = wb.appendSheet(u"Расчет налога"_s);
    sheet.setColCount(cols);
    const QStringList answer = taxAnswerLines(tax);
    sheet.setRowCount(26 + int(tax.result.warnings.size()));
    // The period's column holds "9 месяцев"; amounts take up to "999 999 999"; headers wrap between
    // words, so a column is at least as wide as its header's longest word ("Уменьшение").
    double totalMm = 0;
    std::vector<double> widths;
    for (int c = 0; c < cols; ++c) {
        // The width starts at 24 mm for the period and 22 mm for amounts, and grows to the longest
        // header word. Pixels become millimetres at 96 to the inch, plus 3 mm of slack: a word of
        // 120 px takes 31.75 mm, so the column gets 34.75.
        double mm = c == 0 ? 24 : 22;
        for (const QString& word : table.headers[c].split(u' ', Qt::SkipEmptyParts))
            mm = std::max(mm, textWidthPx(word, TextFont{kPt, true}) * 25.4 / 96 + 3);
        sheet.setColWidthMm(c, mm);
        widths.push_back(mm);
        totalMm += mm;
    }
    // The merge takes the last column inclusively, hence one less than the count.
    const int last = cols - 1;
    const QString year = QString::number(tax.figures.year);
    writeLine(sheet, 1, last, totalMm, org, st.plain);
    // The caption bypasses writeLine, which would measure it as body text; its row gets a fixed
    // height instead.
    sheet.setText(0, 2, u"Расчет налога по УСН за "_s + year + u" год"_s);
    sheet.setStyle(0, 2, st.caption);
    sheet.merge(0, 2, last, 2);
    sheet.setRowHeightMm(2, 10);
    const TaxSettings& s = tax.settings;
    writeLine(sheet, 3, last, totalMm,
              u"Объект налогообложения: "_s + taxObjectText(s.object) + u", ставка "_s + taxRateText(s.rate) +
                  u" %; работники: "_s + (s.employees ? u"есть"_s : u"нет"_s) +
                  (s.oktmo.isEmpty() ? QString() : u"; ОКТМО "_s + s.oktmo) +
                  (s.fixedContributionsFromQ1 && s.object == TaxObject::Income
                       ? u"; фиксированные взносы за год учтены с I квартала"_s
                       : QString()),
              st.plain);

    // The answer first: what to pay and by when; the steps below, for those who check.
    int row = 5;
    for (const QString& line : answer)
        writeLine(sheet, row++, last, totalMm, line, st.plain);
    // Leaves one empty row after the answer: three lines fill rows 5 to 7, the headers go to row 9
    // and the table starts at row 10.
    const int head = row + 1;
    writeHeaders(sheet, head, table.headers, widths, st);
    row = head + 1;
    // Each table row must hold a cell for each header, as the index is not checked.
    for (const std::vector<TaxCell>& cells : table.rows) {
        for (int c = 0; c < cols; ++c)
            writeCell(sheet, c, row, cells[size_t(c)], st);
        ++row;
    }
    ++row;
    if (tax.result.declarationDeadline.isValid())
        writeLine(sheet, row++, last, totalMm,
                  u"Срок представления декларации: "_s +
                      tax.result.declarationDeadline.toString(u"dd.MM.yyyy"_s),
                  st.plain);
    for (const QString& w : tax.result.warnings)
        writeLine(sheet, row++, last, totalMm, w, st.plain);
    if (!tax.result.calendarNotice.isEmpty())
        writeLine(sheet, row++, last, totalMm, tax.result.calendarNotice, st.plain);
    sheet.setPageSetup(true, u"&CСтраница &P из &N"_s);
}

void writeDeclaration(xlsx::Workbook& wb, const Styles& st, const BookTax& tax) {
    const std::vector<DeclarationLine> lines = declarationLines(tax.input, tax.result);
    xlsx::Sheet sheet = wb.appendSheet(u"Показатели декларации"_s);
    sheet.setColCount(4);
    sheet.setRowCount(int(lines.size()) + 6);
    // These add up to 188 mm, the width passed to writeLine below for the merged line; change both
    // together.
    const std::vector<double> widths{18, 18, 120, 32};
    for (int c = 0; c < 4; ++c)
        sheet.setColWidthMm(c, widths[size_t(c)]);
    sheet.setText(
        0, 1, u"Показатели декларации по УСН за "_s + QString::number(tax.figures.year) + u" год из книги"_s);
    sheet.setStyle(0, 1, st.caption);
    sheet.merge(0, 1, 3, 1);
    sheet.setRowHeightMm(1, 10);
    writeLine(sheet, 2, 3, 188, u"Форма: "_s + declarationFormName(tax.figures.year), st.plain);
    writeHeaders(sheet, 3, {u"Раздел"_s, u"Код строки"_s, u"Показатель"_s, u"Значение"_s}, widths, st);
    int row = 4;
    for (const DeclarationLine& l : lines) {
        writeCell(sheet, 0, row, {l.section, std::nullopt}, st);
        // The code goes in as text, so one such as 010 keeps its leading zero.
        writeCell(sheet, 1, row, {l.code, std::nullopt}, st);
        writeCell(sheet, 2, row, {l.caption, std::nullopt}, st);
        writeCell(sheet, 3, row, l.value, st);
        // Only the caption sets the height; the section, code and value are not measured.
        fitRowHeight(sheet, row, {{l.caption, widths[2], TextFont{kPt, false}}});
        ++row;
    }
    sheet.setPageSetup(false, u"&CСтраница &P из &N"_s);
    // Row 3 holds the column headers, which are repeated at the top of each printed page.
    sheet.setPrintTitleRows(3, 3);
}

// One row per notice of an advance payment due: its fields as the form asks for them.
void writeNotices(xlsx::Workbook& wb, const Styles& st, const BookTax& tax) {
    const std::vector<TaxNotice> notices = taxNotices(tax.input, tax.result);
    xlsx::Sheet sheet = wb.appendSheet(u"Уведомления"_s);
    // The sum, 194 mm, is the width given to the closing line under the table.
    const std::vector<double> widths{52, 40, 24, 20, 28, 30};
    const int cols = 6;
    sheet.setColCount(cols);
    sheet.setRowCount(int(notices.size()) + 8);
    for (int c = 0; c < cols; ++c)
        sheet.setColWidthMm(c, widths[size_t(c)]);
    sheet.setText(0, 1,
                  u"Уведомления об исчисленных авансовых платежах по УСН за "_s +
                      QString::number(tax.figures.year) + u" год (КНД 1110355)"_s);
    sheet.setStyle(0, 1, st.caption);
    sheet.merge(0, 1, cols - 1, 1);
    sheet.setRowHeightMm(1, 14);
    writeHeaders(sheet, 3,
                 {u"КБК"_s, u"Код по ОКТМО"_s, u"Отчетный период"_s, u"Отчетный год"_s, u"Сумма, руб."_s,
                  u"Представить не позднее"_s},
                 widths, st);
    int row = 4;
    for (const TaxNotice& n : notices) {
        writeCell(sheet, 0, row, textCell(n.kbk), st);
        // The replacement for an empty code is chosen by the same test in the height measurement
        // below, so the row fits the text actually shown.
        writeCell(sheet, 1, row, textCell(n.oktmo.isEmpty() ? missingOktmoText() : n.oktmo), st);
        writeCell(sheet, 2, row, textCell(n.periodCode), st);
        // The year is written as text, which keeps it out of the money format.
        writeCell(sheet, 3, row, textCell(QString::number(n.year)), st);
        writeCell(sheet, 4, row, moneyCell(n.amount), st);
        writeCell(sheet, 5, row, textCell(n.deadline.toString(u"dd.MM.yyyy"_s)), st);
        fitRowHeight(sheet, row,
                     {{n.oktmo.isEmpty() ? missingOktmoText() : n.oktmo, widths[1], TextFont{kPt, false}}});
        ++row;
    }
    // Skips one row before the closing line. With no notices the headers stand alone and the line
    // says that none need filing.
    ++row;
    writeLine(sheet, row, cols - 1, 194,
              notices.empty()
                  ? u"Уведомлений подавать не нужно: ни за один отчетный период нет суммы к уплате."_s
                  : u"Сумма — за отчетный период, а не нарастающим итогом. За год уведомление не подается: "
                    u"его заменяет декларация."_s,
              st.plain);
    sheet.setPageSetup(true, u"&CСтраница &P из &N"_s);
}

} // namespace

// Calculates the tax once and builds all three sheets from that one result, so their figures
// agree. The sheets are appended in the order of the calls, and the saved path is returned to
// runReport.
void CreateNalogUsn(ReportEnv& env) {
    runReport(
        env, u"CreateNalogUsn"_s,
        [&](JobProgress&) {
            const BookTax tax = calculateBookTax(env.dm);
            // Stops before a workbook exists, so no file is written from settings the user has not
            // saved.
            if (!tax.settingsSaved) throw AppError(missingSettingsText(tax.figures.year));
            xlsx::Workbook wb;
            const Styles st = defineStyles(wb);
            writeCalculation(wb, st, tax, env.dm.orgName().value_or(QString()));
            writeDeclaration(wb, st, tax);
            writeNotices(wb, st, tax);
            // The name is joined directly, so the folder's path must end with a separator. It is
            // the same on each run for a given folder.
            const QString path = env.folder.files() + u"nalog.xlsx"_s;
            wb.save(path);
            return path;
        },
        u"Расчет налога"_s);
}
