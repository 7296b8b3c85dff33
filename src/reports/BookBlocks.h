#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>

#include "DataM.h"
#include "Job.h"
#include "Money.h"
#include "RowFit.h"
#include "xlsx/Workbook.h"

struct ReportEnv;
class Query;

// The pieces every book is made of: the run frame (dictionaries, template, output, save, open),
// the title-page fields, record rows with their totals and the asset rows of section II.
namespace reports {

// Runs one report as a long job ("Формирование книги…") under its single error handler: any failure
// shows "<tag>\r\n" + its text, a cancelled run nothing. `work` returns the file it saved, which is
// then opened. The work runs on the runner's thread: whatever needs a window is done before.
void runReport(ReportEnv& env, const QString& tag, const std::function<QString(JobProgress&)>& work,
               const QString& jobText = QStringLiteral("Формирование книги"));

// The organisation's bank details cut into lines of at most about 90 characters.
QStringList splitBankLines(const QString& bank);

// Each character of `text` into its own cell of `row`: the i-th (from 0) into column firstCol + i*step.
void writeCharsAcross(xlsx::Sheet& sheet, const QString& text, int row, int firstCol, int step);

// A value of a book or organisation dictionary; fails when the column was not read at all.
QString dictValue(const Dict& dict, const QString& key, const QString& what);
// A numeric book value written by getDbToDict in the locale's form; empty (NULL) reads as 0.
Money dictMoney(const Dict& dict, const QString& key);

// A result column's position by name (either case); fails when the result has no such column.
// Books look their columns up once per result: a lookup by name folds the name's case per call.
int fieldIndex(const Query& q, const QString& name);

// The columns of an income and expense query (with or without trade fees) that a record row needs.
struct RecordFields {
    explicit RecordFields(const Query& q);
    explicit RecordFields(const SteppedStatement& q);
    int type, date, docNum, oper, operName, osnov, clientName, client, summ;
};

// isoToDisplayDate, without parsing through the date formats for the usual 'YYYY-MM-DD'.
QString displayDate(const QString& iso);
// Column B of a record row: the date, then the document number after `separator`.
QString recordDateDoc(const QString& isoDate, const QString& docNum, const QString& separator);
// The same in UTF-8, appended to `out`, for rows read in place.
void appendRecordDateDoc(std::string& out, std::string_view isoDate, std::string_view docNum,
                         std::string_view separator);
// Column C of a record row from the current row of a period query.
QString recordDescription(const Query& q, const RecordFields& f, bool tradeFeeException);
void appendRecordDescription(std::string& out, const SteppedStatement& q, const RecordFields& f,
                             bool tradeFeeException);

// Where a book's title page takes its common fields.
struct TitleCells {
    QString year, yy, mm, dd, name, okpo;
    int innRow = 0;
    int innStep = 1;
    int bankRow = 0;
};

// One book run: reads the dictionaries, loads the template, starts the output with the template's
// styles; `finish` saves atomically and returns the file. Everything is released with the object.
class BookRun {
public:
    BookRun(ReportEnv& env, JobProgress& progress, const QString& templateName);

    ReportEnv& env;
    JobProgress& progress;
    Dict book;
    Dict org;
    // Shared with the runs before and after: read from, never changed.
    std::shared_ptr<xlsx::Workbook> tmpl;
    xlsx::Workbook out;

    QString bookValue(const QString& key) const;
    QString orgValue(const QString& key) const;

    // Appends a copy of a template sheet under its own title, or under that title + " стр." + period.
    xlsx::Sheet appendSheetCopy(int index);
    xlsx::Sheet appendPeriodCopy(int index, int period);
    // Style index of a template sheet's cell (the output shares the template's style table).
    int templateStyle(int sheetIndex, int col, int row);

    // Year, date parts, name, OKPO, INN and the bank lines into the cells a book names.
    void writeTitleFields(xlsx::Sheet& sheet, const TitleCells& cells);

    QString finish();

private:
    void checkSheet(int index) const;
    QString templatePath_;
};

// Writes rows of a section downward from its first data row; later rows take the first data row's
// styles, read before anything is written (a total may land on the first data row itself).
class SectionWriter {
public:
    SectionWriter(xlsx::Sheet sheet, int firstRow, int columns);

    xlsx::Sheet sheet;
    const int firstRow;
    int row;

    // Makes room for n more rows (plus the margin the book asks for).
    void reserve(int rows);
    int firstRowStyle(int col) const { return styles_[size_t(col)]; }

    // A: number; B, C: texts; the amount into D (income) or E (expense).
    void writeRecord(qint64 number, const QString& dateDoc, const QString& description, Money amount,
                     bool income);
    // The same with texts in UTF-8.
    void writeRecord(qint64 number, std::string_view dateDoc, std::string_view description, Money amount,
                     bool income);
    // The same from the current row of a period query read in place: B and C made as
    // recordDateDoc(…, "\r\n") and appendRecordDescription make them.
    void writeRecord(qint64 number, const SteppedStatement& q, const RecordFields& f, bool tradeFeeException,
                     Money amount, bool income);
    // A:C merged with the label; D the first amount; E the second when given (styled with
    // `eStyle` when that is not 0, even without an amount).
    void writeTotal(const QString& label, Money d, const Money* e, int labelStyle, int dStyle, int eStyle);
    void writeTotal(const QString& label, Money d, const Money* e);

private:
    void styleRow();
    std::vector<int> styles_;
    double widthB_, widthC_; // mm
    TextFont fontB_, fontC_;
    QString fitB_, fitC_;               // the texts of the row being fitted, reused from row to row
    std::string dateDoc_, description_; // the same for rows read in place
};

// Section II of an asset book for the quarters `period`, from row 7, then the section total row:
// every asset of `q` (the year's assets) in use in the period, numbered from 1. Column 9 holds the
// count of the asset's quarters of use within the period and column 13 its quarter share times that
// count; with `stored` (the year's copy) both hold the stored values.
// With `halfYears` (the agricultural tax) column 9 counts half-years of use and column 13 holds the
// half-years' shares of the year's part (halfYearShare).
void writeAssetSection(xlsx::Sheet sheet, Query& q, QuarterRange period, bool stored, bool halfYears = false);

// The caption of a section II copy into A3, styled like A2.
void writeSectionCaption(xlsx::Sheet& sheet, const QString& caption);

} // namespace reports
