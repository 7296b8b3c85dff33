#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QString>

// One document of a bank statement or one wallet operation, as the file gives it: what the
// register row needs, before the client book and the register itself are consulted.
struct StatementEntry {
    // What the register does with the entry: book it, or count it as left out.
    enum class Kind {
        Booked,
        OwnTransfer, // money moved between the organisation's own accounts: neither income nor expense
        NoInn,       // a document naming neither the payer's nor the recipient's INN
    };
    Kind kind = Kind::Booked;
    QString type; // "+" money received, "-" money spent
    // The day the money reached or left the account, which books it under the cash method.
    QDate date;
    // The document's own date when it differs from `date`: earlier versions booked a document by it.
    QDate docDate;
    std::optional<QString> docNum; // none for a wallet operation without a number
    QString summ;                  // decimal point, otherwise as the file writes it
    QString purpose;
    // The counterparty: the client whose INN is `inn` when `byInn`, else the name line trimmed.
    bool byInn = false;
    QString inn;
    QString nameLine; // untrimmed: earlier imports may have stored it exactly so
    // What tells the counterparty in the bank's own terms: its INN, else its account; empty when the
    // file names neither. Kept beside the record, where no card edit reaches it.
    QString party;
    // The document as a message names it: "Документ № 101", "Строка 7".
    QString name;
};

// A statement read from a file: its entries in file order, or why it could not be read.
struct BankStatement {
    enum class Status { Ok, WrongFormat, Unreadable };
    enum class Format { ClientBank, Wallet };

    Status status = Status::Ok;
    Format format = Format::ClientBank;
    QString error; // the message shown for Unreadable
    QList<StatementEntry> entries;

    static BankStatement failure(Status status, const QString& error = QString()) {
        BankStatement s;
        s.status = status;
        s.error = error;
        return s;
    }
};

// Takes a statement's entries as they are read, in file order.
class StatementSink {
public:
    virtual ~StatementSink() = default;
    virtual void add(const StatementEntry& entry) = 0;
    // Forgets every entry given so far: the statement is read again from its start.
    virtual void clear() = 0;
};
