#pragma once

#include <array>
#include <optional>

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include "Money.h"

class Statement;

// What the cards write: their values gathered from the controls, and the statements that store them.
// A record card with an ID of 0 or less inserts, otherwise it updates that row.

struct DohodValues {
    int yearId = 0;
    int kv = 0;
    bool income = false; // "+" when true, otherwise "-"
    // False when an opened record's stored type is neither "+" nor "-" and the user chose none: an
    // update then leaves the stored type alone.
    bool typeChosen = true;
    QString client;
    QString oper;
    QDate date;
    QString docNum;
    Money summ;
    QString osnov;
    bool uchet = true;
};

struct AktivValues {
    int yearId = 0;
    int kv = 0;
    QString name;
    QDate datePay;
    // Empty when the user gave no date: stored as an empty text.
    std::optional<QDate> dateReg;
    std::optional<QDate> dateUse;
    std::optional<QDate> dateRea;
    // The amounts the user gives: the costs [6], [8] and the expenses of earlier periods [14].
    Money stoim;
    int srok = 1;
    Money ostat;
    int kva = 0; // position of the chosen quarter count, 0 when none is chosen
    // Shares in per cent, and the amounts the calculation derives ([12], [13], [15]): they hold the
    // calculation's double results unrounded, down to the statement, since the book prints what is
    // stored as computed; a box typed over holds two decimals as any amount.
    double dolPer = 100;
    double dolKva = 0;
    double sumKva = 0;
    double sumPer = 0;
    Money sumPred;
    double sumPosl = 0;
    bool uchet = true;
};

struct TorgValues {
    int yearId = 0;
    int kv = 0;
    QString docNum;
    QDate date;
    QString period;
    Money summ;
    bool uchet = true;
};

// One payment of the contributions register (OPS): the amount in the column OPS, the year it is for in
// PERIOD, its kind (a contribution:: code) in TYPE.
struct VznosValues {
    int yearId = 0;
    int kv = 0;
    QDate date;
    QString docNum;
    int forYear = 0;
    QString kind;
    Money amount;
    bool uchet = true;
};

// One row of S_YEAR as the book card edits it. Dates are "dd.MM.yyyy" texts or empty.
struct BookRecord {
    QString name = QStringLiteral("КУДИР УСН");
    int year = 2020;
    QString date;
    Money r1s030;
    // Section III, lines 020 to 110: the year and the loss of each line.
    std::array<int, 10> g{};
    std::array<Money, 10> s{};
    QString subrf;
    QString okato;
    QString dateS;
    QString dateE;
    Money opb;
    bool deflt = true;
    QString patent;
};

// The line numbers of section III: 20, 30, ... 110.
constexpr int bookLine(int i) {
    return 20 + 10 * i;
}

// The one S_ORG row as the organisation card edits it. `type` is "ip" or "ul".
struct OrgRecord {
    QString type;
    QString name;
    QString inn;
    QString kpp;
    QString okpo;
    QString adres;
    QString bank;
};

// Each replaces the query's text and parameters with the save statement of its table.
void prepareDohodSave(Statement& q, int idDBrow, const DohodValues& v);
void prepareAktivSave(Statement& q, int idDBrow, const AktivValues& v);
void prepareTorgSave(Statement& q, int idDBrow, const TorgValues& v);
void prepareVznosSave(Statement& q, int idDBrow, const VznosValues& v);

// Cuts an update prepared in `q` down to the columns whose value differs from `asLoaded`, the
// parameters the same card prepared right after loading the row. A field the user did not touch
// thus keeps what is stored, even where the card cannot show it (an unknown type, NULL for an
// empty text, a quarter out of range). Nothing changed leaves `q` empty.
void keepUntouchedColumns(Statement& q, const QString& table, int id,
                          const QHash<QString, QVariant>& asLoaded);

// The insert (id < 1) or update of a book, every value bound.
Statement bookSaveStatement(int id, const BookRecord& b);
// The update of the S_ORG row `rowid`, or the insert of the first row when there is none; every
// value bound.
Statement orgSaveStatement(const std::optional<qint64>& rowid, const OrgRecord& r);
