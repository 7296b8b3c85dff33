#pragma once

#include <QList>
#include <QString>

#include "BankStatement.h"

class TDM;
class JobProgress;

// One register row an import is about to write.
struct KnigaRow {
    int kv = 0;
    QString type;
    QString client;
    QString date; // "yyyy-mm-dd"
    std::optional<QString> docNum;
    QString summ;
    QString osnov;
};

// Names each entry's counterparty (the client book by a non-empty INN, else the name line) and
// keeps the entries the register does not hold yet, in file order. Checks look at the records
// stored before the import, so two equal documents of one file both stay. Throws DbError.
// A step of `progress` per entry.
QList<KnigaRow> newKnigaRows(TDM& dm, const BankStatement& statement, JobProgress* progress = nullptr);

// The year of the book `idYEAR`, 0 when there is no such book. Throws DbError.
int bookYear(TDM& dm, int idYEAR);

// Writes the rows into KNIGA of the book `idYEAR` in one transaction with one prepared INSERT:
// either all rows are stored or, on a database error (thrown as DbError) or a cancel of `progress`
// (a step per row), none.
void writeKnigaRows(TDM& dm, const QList<KnigaRow>& rows, int idYEAR, JobProgress* progress = nullptr);
