#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QString>

// One document of a bank statement or one wallet operation, as the file gives it: what the
// register row needs, before the client book and the register itself are consulted.
struct StatementEntry {
    QString type; // "+" money received, "-" money spent
    QDate date;
    std::optional<QString> docNum; // the wallet's operations carry no document number
    QString summ;                  // decimal point, otherwise as the file writes it
    QString purpose;
    // The counterparty: the client whose INN is `inn` when `byInn`, else the name line trimmed.
    bool byInn = false;
    QString inn;
    QString nameLine; // untrimmed: earlier imports may have stored it exactly so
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
