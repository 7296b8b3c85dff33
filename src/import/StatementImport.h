#pragma once

#include <array>
#include <memory>

#include <QHash>
#include <QString>

#include "BankStatement.h"

class TDM;
class JobProgress;
class PreparedStatement;

// The year of the book `idYEAR`, 0 when there is no such book. Throws DbError.
int bookYear(TDM& dm, int idYEAR);

// Writes a statement's entries into KNIGA of the book `idYEAR` as they are read, inside a transaction
// the caller holds: each entry's counterparty is named (the client book by a non-empty INN, else the
// name line), and an entry the register held before the import is left out. Checks look at the records
// stored before the import only, so two equal documents of one file both stay. A step of `progress`
// per entry. Throws DbError.
class KnigaImport : public StatementSink {
public:
    KnigaImport(TDM& dm, int idYEAR, JobProgress* progress = nullptr);
    ~KnigaImport() override;
    void add(const StatementEntry& e) override;
    void clear() override;

    qint64 written() const { return written_; }
    // The book's year, 0 when there is no such book, and the rows written dated outside it.
    int year() const { return year_; }
    qint64 otherYears() const { return otherYears_; }
    // Takes back the rows written dated outside the book's year.
    void dropOtherYears();

private:
    TDM& dm_;
    JobProgress* progress_;
    int year_ = 0;
    QString yearText_;
    qint64 lastId_ = 0, written_ = 0, otherYears_ = 0;
    std::unique_ptr<PreparedStatement> withNum_, withoutNum_, client_, insert_;
    // The parameters of the duplicate checks (by the statement with the number, then without) and of
    // the insert, found once.
    struct CheckParams {
        int date, num, summ, client1, client2, client3, type;
    };
    std::array<CheckParams, 2> check_{};
    struct InsertParams {
        int kv, type, client, date, num, summ, osnov;
    } insertParams_{};
    // The client book does not change during an import; one look-up per INN is enough.
    QHash<QString, QString> clientByInn_;
};
