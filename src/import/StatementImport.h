#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "BankStatement.h"

class TDM;
class JobProgress;
class PreparedStatement;

// The year of the book `idYEAR`, 0 when there is no such book. Throws DbError.
int bookYear(TDM& dm, int idYEAR);

// What one import did: the summary shown after it and the records it wrote.
struct ImportSummary {
    int year = 0;                   // the book's year
    qint64 income = 0, expense = 0; // records written
    qint64 already = 0;             // documents the register held before the import
    qint64 ownTransfers = 0;        // left out: money moved between the organisation's own accounts
    qint64 noInn = 0;               // left out: documents naming neither the payer's nor the recipient's INN
    qint64 otherYears = 0;          // left out at the user's word: dated outside the book's year
    std::vector<qint64> loaded;     // the IDs of the records written, ascending
    // "Загружено в книгу: 3 (поступлений: 2, списаний: 1)." and a line for each kind left out.
    QString text() const;
};

// Writes a statement's entries into KNIGA of the book `idYEAR` as they are read, inside a transaction
// the caller holds: each entry's counterparty is named (the client book by a non-empty INN, else the
// name line), and an entry the register held before the import is left out. A stored record is the
// same document when its date (or, for a record booked by the document's own date, that one), amount
// and type agree, its number too when both have one, and the counterparty's INN or account kept beside
// it when both have one; each stored record stands for one document of the file only. What the user
// edits in a card (client, operation, basis) decides nothing. A step of `progress` per entry. Throws
// DbError.
class KnigaImport : public StatementSink {
public:
    KnigaImport(TDM& dm, int idYEAR, JobProgress* progress = nullptr);
    ~KnigaImport() override;
    void add(const StatementEntry& e) override;
    void clear() override;

    // The organisation's INN as its card holds it, none when empty.
    const QSet<QString>& ownInns() const { return ownInns_; }
    // The book's year, 0 when there is no such book.
    int year() const { return year_; }
    // The rows written dated outside the book's year.
    qint64 otherYears();
    // A document written again that the file holds more than once: how the question names it.
    struct Repeat {
        qint64 id;
        QString text;
        bool otherYear; // dated outside the book's year
    };
    const QList<Repeat>& repeats() const { return repeats_; }
    // Takes back the repeats, leaving each document of the file written once.
    void dropRepeats();
    // Takes back the rows written dated outside the book's year.
    void dropOtherYears();
    ImportSummary summary();

private:
    void drop(const QString& where, const std::function<void(PreparedStatement&)>& bind);

    TDM& dm_;
    JobProgress* progress_;
    int year_ = 0;
    QString yearText_;
    qint64 lastId_ = 0, already_ = 0, ownTransfers_ = 0, noInn_ = 0, otherYearsDropped_ = 0;
    QSet<QString> ownInns_;
    std::unique_ptr<PreparedStatement> check_, client_, insert_, party_;
    struct CheckParams {
        int date, docDate, num, summ, type, party;
    } checkParams_{};
    struct InsertParams {
        int kv, type, client, date, num, summ, osnov;
    } insertParams_{};
    int partyParam_ = 0;
    // The client book does not change during an import; one look-up per INN is enough.
    QHash<QString, QString> clientByInn_;
    // The records of before that stood for a document of this file already.
    QSet<qint64> matched_;
    // The documents of this file so far, by what tells a document.
    QSet<QString> inFile_;
    QList<Repeat> repeats_;
};
