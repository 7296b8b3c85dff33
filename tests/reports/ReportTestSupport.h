#pragma once

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include "RegisterLayout.h"
#include "RegisterModel.h"
#include "ReportFunctions.h"
#include "TestSupport.h"

// Readable failure messages for Qt values.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
void PrintTo(const QJsonValue& v, std::ostream* os);
void PrintTo(const QJsonObject& o, std::ostream* os);

// A produced workbook as openpyxl reads it (tests/reports/read_workbook.py).
class ReadBook {
public:
    static ReadBook read(const QString& path, bool styles = false);

    int sheetCount() const { return int(sheets_.size()); }
    QStringList titles() const;
    QJsonObject sheet(int i) const { return sheets_.at(i).toObject(); }
    // The cell's value; null when empty.
    QJsonValue value(int sheet, const QString& ref) const;
    QString text(int sheet, const QString& ref) const { return value(sheet, ref).toString(); }
    double number(int sheet, const QString& ref) const { return value(sheet, ref).toDouble(); }
    // "s" text, "n" number (whole or not: the file does not tell them apart), "" empty.
    QString kind(int sheet, const QString& ref) const;
    QStringList merges(int sheet) const;
    double rowHeight(int sheet, int row) const;
    // Column width in the file's character units; -1 when not set.
    double width(int sheet, const QString& col) const;
    QJsonObject style(int sheet, const QString& ref) const;
    // Cells with a value in the rows [from, to].
    QStringList filledCells(int sheet, int fromRow, int toRow) const;
    // The cells whose value differs between this book's sheet and another's, in row order.
    QStringList changedCells(int sheet, const ReadBook& other, int otherSheet) const;

private:
    QJsonArray sheets_;
};

// One expected row of a section I sheet: a record (number, B, C, D or E) or a total (label in the
// merged A:C, D and E). NAN leaves the amount cell empty.
struct Line {
    int row;
    int number; // 0 for a total row
    QString label, b, c;
    double d, e;
};
Line rec(int row, int number, const QString& b, const QString& c, double d, double e);
Line tot(int row, const QString& label, double d, double e);
// Checks the rows and that nothing else on the sheet differs from the template's sheet.
void expectLines(const ReadBook& out, int sheet, const ReadBook& tmpl, int tmplSheet,
                 const std::vector<Line>& lines);

// 0 -> "A", 31 -> "AF".
QString colLetter(int col);

// Column width in millimetres as the file's width attribute: pixels at 96 dpi over the 7-pixel digit
// of the default font (the attribute includes the cell padding, so no 5 pixels come off).
double mmToWidth(double mm);

// A program folder with the real templates and a small year of records.
class ReportProgram : public TestProgram {
public:
    ReportProgram();
    ReportEnv env{*dm, dialogs, shell, ctx.folder, {}};
    int year = 0;
    QString kudirPath() const { return ctx.folder.files() + QStringLiteral("kudir.xlsx"); }
    QString docsPath() const { return ctx.folder.files() + QStringLiteral("docs.xlsx"); }
    QString templatePath(const QString& name) const { return ctx.folder.templates() + name; }

    void copyTemplates();
    void setBook(const QString& assignments);
    void addClient(const QString& nik, const QString& name);
    void addOper(const QString& nik, const QString& name);
    void addTorg(int kv, const QString& date, const QString& summ, const QString& period, const QString& doc,
                 int uchet = 1);
    // name, kv, pay, reg, use, stoim, srok, ostat, kva, dolPer, dolKva, sumKva, sumPer, sumPred, sumPosl, rea
    void addAsset(const QStringList& v, int uchet = 1);
};

// A register as its page shows it with no filter: the grid model over the program's file, reading its
// rows as they are asked for, and the totals grid.
struct ShownRegister {
    ShownRegister(TDM& dm, const RegisterDesc& desc);
    RegisterKeys keys;
    RegisterModel grid;
    StringGridModel totals;
};

// A grid of the register's columns with the roles its page gives, holding the given rows: for a grid
// shaped as no real register can be. A row whose record ID (column 0) is empty is a quarter heading,
// unless `totals`; a money cell's text, digits and a decimal comma, is also its amount.
std::unique_ptr<QStandardItemModel> registerGrid(const RegisterDesc& desc, const QList<QStringList>& rows,
                                                 bool totals = false);

// The small year most book tests work on (the records are listed in SmallYear.cpp).
struct Rec {
    int kv;
    QString type, date, summ, client, oper, osnov, doc;
    int uchet;
};
struct TorgRec {
    int kv;
    QString date, summ, period, doc;
    int uchet;
};
extern const QString kBank1, kBank2;
void addSmallYear(ReportProgram& p, const QString& orgType = QStringLiteral("ip"));
void setOrg(ReportProgram& p, const QString& type);
// Sums over the small year's counted records of the given quarters, computed here from the data.
double incomeOf(std::initializer_list<int> kvs);
// Expenses with the quarters' asset expense; trade fees when asked.
double expenseOf(std::initializer_list<int> kvs, bool withTorg);
// The asset expense of the quarters: an asset's quarter share (SUM_KVA) for each of them that is
// among its quarters of use, the last KVA of the year from its own quarter on.
double assetExpenseOf(std::initializer_list<int> kvs);
// The sum of one asset column (5 STOIM, 7 OSTAT, 11 SUM_KVA, ...) over the counted assets of the
// quarters (KV).
double assetsOf(std::initializer_list<int> kvs, int column = 11);

// Amounts in kopecks-of-kopecks for sums computed by the tests themselves.
qint64 units(const QString& amount);
double money(qint64 units);

QByteArray fileBytes(const QString& path);
