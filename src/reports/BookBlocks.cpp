/*
 * Carries a report from the database check to the opened file and supplies the writers that fill
 * its sheets. runReport wraps the whole run. Inside it a BookRun reads the dictionaries and copies
 * the template's styles to the output first, so that sheets appended later can use the template's
 * style indexes. Those sheets are filled downward by SectionWriter or writeAssetSection, and
 * finish saves the result. The QString and UTF-8 forms of the row texts share the same helpers, so
 * both give the same wording.
 */
#include "BookBlocks.h"

#include <algorithm>

#include <QDate>
#include <QLocale>

#include "DbError.h"
#include "DbSafety.h"
#include "Dialogs.h"
#include "Functions.h"
#include "Query.h"
#include "ReportFunctions.h"
#include "Shell.h"

using namespace Qt::StringLiterals;

namespace reports {

void runReport(ReportEnv& env, const QString& tag, const std::function<QString(JobProgress&)>& work,
               const QString& jobText) {
    try {
        // Both are filled inside the job by reference and read right after run, so run must not
        // return before the work is over.
        QString saved, problem;
        (env.jobs ? *env.jobs : inlineJobRunner()).run(jobText, [&](JobProgress& p) {
            // Figures read from a damaged file would go into the tax book unseen. The check reads the
            // whole file, seconds for a large one, so it runs here and not on the window's thread.
            problem = problemBeforeWork(env.dm);
            // A problem skips the work altogether, so no book is written from that database.
            if (problem.isEmpty()) saved = work(p);
        });
        if (!problem.isEmpty()) {
            refuseDamaged(env.dm, env.folder.db(), problem);
            return;
        }
        env.shell.open(saved);
    } catch (const JobCancelled&) {
        // The previous file is as it was: the new one is renamed over it only once it is whole.
    } catch (const std::exception& e) {
        env.dialogs.showMessage(tag + u"\r\n"_s + errorText(e));
    }
}

// Breaks at the first space met once a line holds more than 90 characters, and drops that space. A
// word is never cut: if a word ends at character 97, the line is 97 long. Line breaks in the
// source become "; " before the cutting, so they do not start lines of their own.
QStringList splitBankLines(const QString& bank) {
    const QString text = QString(bank).replace(u"\r\n"_s, u"; "_s);
    // Starting with one empty line keeps lines.last() valid and makes an empty text give one empty
    // line.
    QStringList lines{QString()};
    for (const QChar ch : text) {
        // The form has room for a hundred lines; anything beyond stays on the last one rather than
        // being lost.
        if (ch == u' ' && lines.last().size() > 90 && lines.size() < 100) {
            lines << QString();
            continue;
        }
        lines.last() += ch;
    }
    return lines;
}

// With firstCol 0 and step 3 the text "771" fills columns 0, 3 and 6. An empty text writes
// nothing.
void writeCharsAcross(xlsx::Sheet& sheet, const QString& text, int row, int firstCol, int step) {
    for (qsizetype i = 0; i < text.size(); ++i)
        sheet.setText(firstCol + int(i) * step, row, QString(text.at(i)));
}

// A column that was not read is an error, while one that was read but is empty comes back as empty
// text. `what` only names the dictionary in the message.
QString dictValue(const Dict& dict, const QString& key, const QString& what) {
    const auto it = dict.find(key);
    if (it == dict.end()) throw AppError(u"Не прочитано поле %1 (%2)"_s.arg(key, what));
    return it->second;
}

Money dictMoney(const Dict& dict, const QString& key) {
    const QString text = dictValue(dict, key, u"книга"_s).trimmed();
    // The book card leaves the loss lines it was not given as NULL: they mean nothing to carry.
    if (text.isEmpty()) return Money();
    bool ok = false;
    // The default locale has to be the one the value was written in: with a decimal comma "12,5"
    // reads as 12.5. Text that does not parse stops the book instead of counting as 0.
    const double value = QLocale().toDouble(text, &ok);
    if (!ok) throw AppError(u"Значение поля %1 книги \"%2\" не является числом"_s.arg(key, text));
    return Money::fromDouble(value);
}

// Returns the first match when names repeat, and throws instead of returning -1, so callers can
// use the result unchecked.
int fieldIndex(const Query& q, const QString& name) {
    const QStringList& names = q.columnNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return int(i);
    throw AppError(u"Field '%1' not found"_s.arg(name));
}

// The positions hold only for a result with the same column order as `q`. A column missing here
// fails the book before its rows are read.
RecordFields::RecordFields(const Query& q)
    : type(fieldIndex(q, u"TYPE"_s)), date(fieldIndex(q, u"DATE"_s)), docNum(fieldIndex(q, u"DOC_NUM"_s)),
      oper(fieldIndex(q, u"OPER"_s)), operName(fieldIndex(q, u"OperName"_s)),
      osnov(fieldIndex(q, u"OSNOV"_s)), clientName(fieldIndex(q, u"ClientName"_s)),
      client(fieldIndex(q, u"CLIENT"_s)), summ(fieldIndex(q, u"SUMM"_s)) {}

RecordFields::RecordFields(const SteppedStatement& q)
    : type(q.column("TYPE")), date(q.column("DATE")), docNum(q.column("DOC_NUM")), oper(q.column("OPER")),
      operName(q.column("OperName")), osnov(q.column("OSNOV")), clientName(q.column("ClientName")),
      client(q.column("CLIENT")), summ(q.column("SUMM")) {}

namespace {

// The view borrows the array's bytes. Over a temporary such as toUtf8() it lasts only to the end
// of the full expression, so it may be passed to a call but not kept.
std::string_view view(const QByteArray& b) {
    return {b.constData(), size_t(b.size())};
}

// Turns "2024-03-05" into "05.03.2024" by rearranging its parts. Any text of another shape goes to
// isoToDisplayDate.
void appendDisplayDate(std::string& out, std::string_view iso) {
    if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-') {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && iso[size_t(i)] >= '0' && iso[size_t(i)] <= '9';
        const auto number = [&](size_t at, size_t n) {
            int v = 0;
            for (size_t i = at; i < at + n; ++i)
                v = v * 10 + (iso[i] - '0');
            return v;
        };
        // `digits` is tested first, so number only sees digits. A date that does not exist, such
        // as 2024-02-30, also takes the slower path below.
        if (digits && QDate::isValid(number(0, 4), number(5, 2), number(8, 2))) {
            out.append(iso.substr(8, 2)).append(1, '.').append(iso.substr(5, 2)).append(1, '.');
            out.append(iso.substr(0, 4));
            return;
        }
    }
    out += view(isoToDisplayDate(QString::fromUtf8(iso.data(), qsizetype(iso.size()))).toUtf8());
}

// Whether the text is empty once trimmed as QString::trimmed trims.
bool blank(std::string_view utf8) {
    for (const char c : utf8) {
        // Unicode has spaces beyond ASCII, such as the no-break space, so from the first non-ASCII
        // byte on QString decides.
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed().isEmpty();
        // The range from tab to carriage return covers the five ASCII control characters that
        // count as spaces.
        if (c != ' ' && (c < '\t' || c > '\r')) return false;
    }
    return true;
}

} // namespace

QString displayDate(const QString& iso) {
    std::string out;
    appendDisplayDate(out, view(iso.toUtf8()));
    return QString::fromStdString(out);
}

void appendRecordDateDoc(std::string& out, std::string_view isoDate, std::string_view docNum,
                         std::string_view separator) {
    appendDisplayDate(out, isoDate);
    // The separator goes in only together with a number, so a record without one shows the bare
    // date. The number itself is added untrimmed.
    if (!blank(docNum)) out.append(separator).append(docNum);
}

QString recordDateDoc(const QString& isoDate, const QString& docNum, const QString& separator) {
    std::string out;
    // The three temporary byte arrays live until the call returns, which is as long as their views
    // are needed.
    appendRecordDateDoc(out, view(isoDate.toUtf8()), view(docNum.toUtf8()), view(separator.toUtf8()));
    return QString::fromStdString(out);
}

namespace {

// The parts of column C, each as the query holds it.
struct DescriptionParts {
    // NULL is kept apart from empty text: an empty operation name that is not NULL still puts its
    // " / " in front.
    bool noOperName, noClientName;
    // These are borrowed views, so the parts must not outlive the row or the byte arrays they
    // point into.
    std::string_view oper, operName, osnov, clientName, client;
};

// Joins operation, basis and client: "Аренда / договор 5 / Альфа". With a NULL operation name the
// first part goes, giving "договор 5 / Альфа"; with a NULL client name the record's own CLIENT
// value stands in.
void appendDescription(std::string& out, const DescriptionParts& p, bool tradeFeeException) {
    // Applies only when the caller asks for it and the operation has no name of its own; the
    // client is then left out.
    if (tradeFeeException && p.noOperName && p.oper == "Торговый сбор") {
        out.append("Торговый сбор за ").append(p.osnov);
        return;
    }
    if (!p.noOperName) out.append(p.operName).append(" / ");
    out.append(p.osnov).append(" / ");
    out.append(p.noClientName ? p.client : p.clientName);
}

} // namespace

QString recordDescription(const Query& q, const RecordFields& f, bool tradeFeeException) {
    // The converted texts are held in named arrays because the views passed below point into them.
    const QByteArray oper = q.field(f.oper).asString().toUtf8(),
                     operName = q.field(f.operName).asString().toUtf8(),
                     osnov = q.field(f.osnov).asString().toUtf8(),
                     clientName = q.field(f.clientName).asString().toUtf8(),
                     client = q.field(f.client).asString().toUtf8();
    std::string out;
    appendDescription(out,
                      {q.field(f.operName).isNull(), q.field(f.clientName).isNull(), view(oper),
                       view(operName), view(osnov), view(clientName), view(client)},
                      tradeFeeException);
    return QString::fromStdString(out);
}

void appendRecordDescription(std::string& out, const SteppedStatement& q, const RecordFields& f,
                             bool tradeFeeException) {
    // The texts are taken from the statement's current row and copied into `out` here, before the
    // caller steps on.
    appendDescription(out,
                      {q.isNull(f.operName), q.isNull(f.clientName), q.text(f.oper), q.text(f.operName),
                       q.text(f.osnov), q.text(f.clientName), q.text(f.client)},
                      tradeFeeException);
}

// ---------------------------------------------------------------------------------------------

BookRun::BookRun(ReportEnv& e, JobProgress& p, const QString& templateName)
    : env(e), progress(p), templatePath_(e.folder.templates() + templateName) {
    book = env.dm.getDbToDict(u"S_YEAR"_s);
    org = env.dm.getDbToDict(u"S_ORG"_s);
    tmpl = xlsx::Workbook::loadShared(templatePath_);
    // Has to precede any sheet copy: cells carry style indexes, and these must mean the same in
    // the output as in the template.
    out.copyStylesFrom(*tmpl);
}

QString BookRun::bookValue(const QString& key) const {
    return dictValue(book, key, u"книга"_s);
}
QString BookRun::orgValue(const QString& key) const {
    return dictValue(org, key, u"организация"_s);
}

// The index counts from 0 and the message from 1: asking for index 2 of a two-sheet template
// reports sheet 3. Only the upper bound is checked, so the index must not be negative.
void BookRun::checkSheet(int index) const {
    if (index >= tmpl->sheetCount())
        throw AppError(u"В шаблоне %1 нет листа %2"_s.arg(templatePath_).arg(index + 1));
}

xlsx::Sheet BookRun::appendSheetCopy(int index) {
    checkSheet(index);
    return out.appendSheetCopy(*tmpl, index, tmpl->sheet(index).title());
}

// Copies of one sheet need different names within a workbook, and the period provides that:
// "Раздел" for period 3 becomes "Раздел стр.3".
xlsx::Sheet BookRun::appendPeriodCopy(int index, int period) {
    checkSheet(index);
    return out.appendSheetCopy(*tmpl, index,
                               tmpl->sheet(index).title() + u" стр."_s + QString::number(period));
}

int BookRun::templateStyle(int sheetIndex, int col, int row) {
    checkSheet(sheetIndex);
    return tmpl->sheet(sheetIndex).style(col, row);
}

void BookRun::writeTitleFields(xlsx::Sheet& sheet, const TitleCells& cells) {
    // The date is cut by position and has to be in the form dd.mm.yyyy: "05.03.2024" gives day
    // "05", month "03" and year "24". A shorter text leaves the parts it lacks empty.
    const QString date = bookValue(u"DATE"_s);
    sheet.setText(cells.year, bookValue(u"YEAR"_s));
    sheet.setText(cells.yy, date.mid(8, 2));
    sheet.setText(cells.mm, date.mid(3, 2));
    sheet.setText(cells.dd, date.mid(0, 2));
    sheet.setText(cells.name, orgValue(u"NAME"_s));
    sheet.setText(cells.okpo, orgValue(u"OKPO"_s));
    writeCharsAcross(sheet, orgValue(u"INN"_s), cells.innRow, 0, cells.innStep);
    // Line 1 goes to the bank row, the rest from two rows below it: the row between belongs to
    // the form's caption.
    const QStringList lines = splitBankLines(orgValue(u"BANK"_s));
    // With bankRow 30, three lines land in rows 30, 32 and 33.
    for (qsizetype n = 0; n < lines.size(); ++n)
        sheet.setText(0, n == 0 ? cells.bankRow : cells.bankRow + int(n) + 1, lines.at(n));
}

QString BookRun::finish() {
    // The last point where a cancel takes effect; past it the file is written.
    progress.checkCancelled();
    // The name is fixed, so each book saved through here replaces the one before it.
    const QString path = env.folder.files() + u"kudir.xlsx"_s;
    out.save(path);
    return path;
}

// ---------------------------------------------------------------------------------------------

SectionWriter::SectionWriter(xlsx::Sheet s, int first, int columns)
    : sheet(s), firstRow(first), row(first), widthB_(s.colWidthMm(1)), widthC_(s.colWidthMm(2)),
      fontB_(cellFont(s, 1, first)), fontC_(cellFont(s, 2, first)) {
    // The short writeTotal reads the styles of columns 2 and 3, so `columns` must be at least 4,
    // and 5 where the sheet has an expense column.
    styles_.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        styles_.push_back(sheet.style(c, firstRow));
}

void SectionWriter::reserve(int rows) {
    // Adds to the sheet's present row count, so repeated calls accumulate.
    sheet.setRowCount(sheet.rowCount() + rows);
}

void SectionWriter::styleRow() {
    // The first data row came with its styles in the template copy.
    if (row == firstRow) return;
    for (size_t c = 0; c < styles_.size(); ++c)
        sheet.setStyle(int(c), row, styles_[c]);
}

void SectionWriter::writeRecord(qint64 number, const QString& dateDoc, const QString& description,
                                Money amount, bool income) {
    writeRecord(number, view(dateDoc.toUtf8()), view(description.toUtf8()), amount, income);
}

void SectionWriter::writeRecord(qint64 number, std::string_view dateDoc, std::string_view description,
                                Money amount, bool income) {
    styleRow();
    sheet.setInteger(0, row, number);
    sheet.setTextUtf8(1, row, dateDoc);
    sheet.setTextUtf8(2, row, description);
    // Only one of the two amount columns gets a value; the other keeps its style and stays empty.
    sheet.setNumber(income ? 3 : 4, row, amount.toDouble());
    // Both texts are needed as UTF-16 at the same time, hence a separate buffer for each column.
    // Their own widths and fonts decide how many lines they take.
    fitRowHeight(sheet, row,
                 {{utf16(dateDoc, fitB_), widthB_, fontB_}, {utf16(description, fitC_), widthC_, fontC_}});
    ++row;
    // Record rows are final once written: a year of a million records goes to the file in batches
    // instead of being held whole.
    constexpr int kStreamRows = 4096;
    // Checked after the step to the next row, so the row just written is included: from first row
    // 7 the first batch goes out when `row` is 4103. Later rows take their styles from styles_ and
    // do not need the first row again.
    if ((row - firstRow) % kStreamRows == 0) sheet.streamRowsBefore(row);
}

void SectionWriter::writeRecord(qint64 number, const SteppedStatement& q, const RecordFields& f,
                                bool tradeFeeException, Money amount, bool income) {
    // The buffers are members, emptied for each record, so a long run of rows can reuse their
    // memory.
    dateDoc_.clear();
    appendRecordDateDoc(dateDoc_, q.text(f.date), q.text(f.docNum), "\r\n");
    description_.clear();
    appendRecordDescription(description_, q, f, tradeFeeException);
    writeRecord(number, std::string_view(dateDoc_), std::string_view(description_), amount, income);
}

void SectionWriter::writeTotal(const QString& label, Money d, const Money* e, int labelStyle, int dStyle,
                               int eStyle) {
    sheet.merge(0, row, 2, row);
    // All three cells of the merged area get the style, so that its frame is drawn along the whole
    // width.
    for (int c = 0; c < 3; ++c)
        sheet.setStyle(c, row, labelStyle);
    sheet.setStyle(3, row, dStyle);
    sheet.setText(0, row, label);
    sheet.setNumber(3, row, d.toDouble());
    if (e || eStyle) sheet.setStyle(4, row, eStyle);
    if (e) sheet.setNumber(4, row, e->toDouble());
    // Moving on lets another total or further records follow directly below.
    ++row;
}

void SectionWriter::writeTotal(const QString& label, Money d, const Money* e) {
    // A sheet with an expense column keeps its frame on the total row even where it stays empty.
    writeTotal(label, d, e, styles_[2], styles_[3], styles_.size() > 4 ? styles_[4] : 0);
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr int kAssetFirstRow = 7;
constexpr int kAssetColumns = 32; // A to AF: sixteen merged pairs
// 60 pixels of 0.265 mm (45.07 pt): the total row is at least this high, and higher when its
// label needs more lines in the pair A:B.
constexpr double kAssetTotalHeightPt = 60 * 0.265 * 72 / 25.4;

// The order is that of the column pairs on the sheet, and col turns a position into a column.
// Inserting or moving a name shifts every pair after it.
enum AssetPair {
    pNum,
    pName,
    pPay,
    pReg,
    pUse,
    pStoim,
    pSrok,
    pOstat,
    pKva,
    pDolPer,
    pDolKva,
    pSumKva,
    pSumPer,
    pSumPred,
    pSumPosl,
    pRea
};

// Gives the left column of a pair, counted from 0: pName is 1 and so column 2, which is C; pRea is
// 15 and so column 30, which is AE.
constexpr int col(AssetPair p) {
    return int(p) * 2;
}

// `styles` must hold an entry for each of the 32 columns. Both halves of a pair are styled before
// they are merged, so the right edge keeps its frame.
void mergePairsAndStyle(xlsx::Sheet& sheet, int row, const std::vector<int>& styles) {
    for (int c = 0; c < kAssetColumns; ++c)
        sheet.setStyle(c, row, styles[size_t(c)]);
    for (int c = 0; c < kAssetColumns; c += 2)
        sheet.merge(c, row, c + 1, row);
}

void writeDateIfGiven(xlsx::Sheet& sheet, int c, int row, const QString& iso) {
    if (!iso.trimmed().isEmpty()) sheet.setText(c, row, displayDate(iso));
}

// A zero leaves the cell blank in an asset row. The section totals bypass this function, so a zero
// total is shown.
void writeIfPositive(xlsx::Sheet& sheet, int c, int row, Money m) {
    if (m > Money()) sheet.setNumber(c, row, m.toDouble());
}

} // namespace

// Writes the section in one pass, adding up the totals as the rows go out. The template's first
// row supplies the styles, widths and font, and is read before anything is written over it.
void writeAssetSection(xlsx::Sheet sheet, Query& q, QuarterRange period, bool stored, bool halfYears) {
    std::vector<int> styles;
    styles.reserve(kAssetColumns);
    for (int c = 0; c < kAssetColumns; ++c)
        styles.push_back(sheet.style(c, kAssetFirstRow));
    // The record count is an upper limit, since assets not in use are skipped; the extra ten leave
    // room for the total row.
    sheet.setRowCount(sheet.rowCount() + q.recordCount() + 10);
    // The name spans two merged columns, so its text is fitted to their joint width.
    const double nameWidth = sheet.colWidthMm(col(pName)) + sheet.colWidthMm(col(pName) + 1);
    const TextFont nameFont = cellFont(sheet, col(pName), kAssetFirstRow);

    // The positions are found once, before the loop, so a missing column fails before any asset
    // row is written.
    const auto ix = [&q](const char16_t* name) { return fieldIndex(q, QString::fromUtf16(name)); };
    const int fName = ix(u"NAME"), fPay = ix(u"DATE_PAY"), fReg = ix(u"DATE_REG"), fUse = ix(u"DATE_USE"),
              fStoim = ix(u"STOIM"), fSrok = ix(u"SROK"), fOstat = ix(u"OSTAT"), fKva = ix(u"KVA"),
              fDolPer = ix(u"DOL_PER"), fDolKva = ix(u"DOL_KVA"), fSumKva = ix(u"SUM_KVA"),
              fSumPer = ix(u"SUM_PER"), fSumPred = ix(u"SUM_PRED"), fSumPosl = ix(u"SUM_POSL"),
              fRea = ix(u"DATE_REA"), fKv = ix(u"KV");

    qint64 number = 0;
    Money stoim, ostat, sumKva, sumPer, sumPred, sumPosl;
    int row = kAssetFirstRow;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 kva = q.field(fKva).asInteger();
        const qint64 kv = q.field(fKv).asInteger();
        // With halfYears this counts half-years in spite of its name, and it goes into column 9 as
        // such.
        const int quarters =
            halfYears ? halfYearsOfUse(kv, kva, period.first, period.last) : quartersOfUse(kv, kva, period);
        // A skipped asset takes neither a number nor a row and adds nothing to the totals, so the
        // numbering has no gaps.
        if (quarters == 0) continue;
        // The first row is already merged and styled in the template copy; only the rows below it
        // need this.
        if (row != kAssetFirstRow) mergePairsAndStyle(sheet, row, styles);
        const Money mStoim = q.field(fStoim).asMoney();
        const Money mOstat = q.field(fOstat).asMoney();
        const Money mSumKva = q.field(fSumKva).asMoney();
        // Without stored values the sum is the quarter's share times the count: a share of 1000
        // over 3 quarters gives 3000.
        Money mSumPer = stored ? q.field(fSumPer).asMoney() : mSumKva * quarters;
        if (halfYears) {
            // Half-year sums replace the value above, stored or not, and are built from each
            // half's own share.
            mSumPer = Money();
            // A half counts only when both its quarters lie in the period: 1 to 2 and 1 to 3 take
            // the first half, 1 to 4 takes both.
            for (int half = 1; half <= 2; ++half)
                if (period.first <= 2 * half - 1 && 2 * half <= period.last)
                    mSumPer += halfYearShare(kv, kva, mSumKva, half);
        }
        const Money mSumPred = q.field(fSumPred).asMoney();
        const Money mSumPosl = q.field(fSumPosl).asMoney();
        sheet.setInteger(col(pNum), row, ++number);
        const QString name = q.field(fName).asString();
        sheet.setText(col(pName), row, name);
        fitRowHeight(sheet, row, {{name, nameWidth, nameFont}});
        writeDateIfGiven(sheet, col(pPay), row, q.field(fPay).asString());
        writeDateIfGiven(sheet, col(pReg), row, q.field(fReg).asString());
        writeDateIfGiven(sheet, col(pUse), row, q.field(fUse).asString());
        writeIfPositive(sheet, col(pStoim), row, mStoim);
        sheet.setInteger(col(pSrok), row, q.field(fSrok).asInteger());
        writeIfPositive(sheet, col(pOstat), row, mOstat);
        // The stored count is that of the whole record; otherwise the cell shows the use within
        // the period.
        sheet.setInteger(col(pKva), row, stored ? kva : quarters);
        sheet.setNumber(col(pDolPer), row, q.field(fDolPer).asFloat());
        sheet.setNumber(col(pDolKva), row, q.field(fDolKva).asFloat());
        writeIfPositive(sheet, col(pSumKva), row, mSumKva);
        writeIfPositive(sheet, col(pSumPer), row, mSumPer);
        writeIfPositive(sheet, col(pSumPred), row, mSumPred);
        writeIfPositive(sheet, col(pSumPosl), row, mSumPosl);
        writeDateIfGiven(sheet, col(pRea), row, q.field(fRea).asString());
        // The totals add the Money values themselves and not the doubles passed to the cells, so
        // no rounding from the conversion builds up.
        stoim += mStoim;
        ostat += mOstat;
        sumKva += mSumKva;
        sumPer += mSumPer;
        sumPred += mSumPred;
        sumPosl += mSumPosl;
        ++row;
    }

    // With no asset in use the total lands on the first data row, which already has its merges and
    // styles.
    if (row != kAssetFirstRow) mergePairsAndStyle(sheet, row, styles);
    const QString label = u"Всего за отчетный (налоговый) период"_s;
    sheet.setText(0, row, label);
    // The label is fitted to the joint width of A and B, with the fixed height as the lower limit.
    fitRowHeight(sheet, row, {{label, sheet.colWidthMm(0) + sheet.colWidthMm(1), cellFont(sheet, 0, row)}},
                 kAssetTotalHeightPt);
    // The pairs are styled for their values (texts left, dates and counts centred, shares right);
    // the placeholders all stand in the middle.
    for (AssetPair p : {pName, pPay, pReg, pUse, pSrok, pKva, pDolPer, pDolKva, pRea}) {
        sheet.setText(col(p), row, u"X"_s);
        // Set after the pair's own style, which would otherwise put its alignment back.
        sheet.setCellHAlign(col(p), row, xlsx::HAlign::Center);
    }
    const std::pair<AssetPair, Money> totals[] = {{pStoim, stoim},     {pOstat, ostat},
                                                  {pSumKva, sumKva},   {pSumPer, sumPer},
                                                  {pSumPred, sumPred}, {pSumPosl, sumPosl}};
    for (const auto& [p, m] : totals)
        sheet.setNumber(col(p), row, m.toDouble());
}

void writeSectionCaption(xlsx::Sheet& sheet, const QString& caption) {
    sheet.setText(u"A3"_s, caption);
    // Columns count from 0 and rows from 1 here, so (0, 3) is the same cell as "A3" above.
    sheet.setStyle(0, 3, sheet.style(0, 2));
}

} // namespace reports
