#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "Money.h"

class Statement;

// What the three record cards write: their values gathered from the controls, and the statements
// that store them. A card with an ID of 0 or less inserts, otherwise it updates that row.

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

// Each replaces the query's text and parameters with the save statement of its table.
void prepareDohodSave(Statement& q, int idDBrow, const DohodValues& v);
void prepareAktivSave(Statement& q, int idDBrow, const AktivValues& v);
void prepareTorgSave(Statement& q, int idDBrow, const TorgValues& v);
void prepareVznosSave(Statement& q, int idDBrow, const VznosValues& v);
