#pragma once

#include <array>

#include <QSet>
#include <QString>
#include <QStringView>

#include "BankStatement.h"

// Reads the 1C client-bank exchange text a line at a time, after its first line
// "1CClientBankExchange", giving each document to the sink as its "КонецДокумента" line is read.
// Documents whose payer and recipient INN are equal (transfers between own accounts, or documents
// without either INN) are left out. A file is whole only when every document is closed before the
// next opens and "КонецФайла" ends it: a cut or damaged file is refused rather than imported in part,
// and so is a file with a date or an amount that cannot be read, naming the document; what reached the
// sink before is then to be thrown away.
class ClientBankExchange {
public:
    // `ownAccounts`: the statement's own accounts, when a first reading found some after a document.
    explicit ClientBankExchange(StatementSink& sink, QSet<QString> ownAccounts = {});
    // The next line; false once the lines after it can change nothing.
    bool line(QStringView line);
    // After the last line: Ok, or Unreadable saying why.
    BankStatement finish() const;
    // An own account was named after a document the sink took: the file is to be read again with
    // ownAccounts() known from the start.
    bool accountsLate() const { return accountsLate_; }
    const QSet<QString>& ownAccounts() const { return ownAccounts_; }

    enum Key {
        PayerInn,
        RecipientInn,
        PayerName,
        RecipientName,
        PayerLine,
        RecipientLine,
        PayerAccount,
        RecipientAccount,
        DocDate,
        DateOut,
        Summ,
        Number,
        Purpose,
        KeyCount
    };

private:
    // The values of one document's keys: the first line with a key wins, an absent key reads empty.
    struct Fields {
        std::array<QString, KeyCount> value;
        std::array<bool, KeyCount> seen{};
        // Every key absent again, the texts keeping their room.
        void reset() {
            for (QString& v : value)
                v.resize(0);
            seen = {};
        }
    };

    void take(QStringView line, qsizetype eq);
    void closeDocument();
    QString unclosed() const;

    StatementSink& sink_;
    QSet<QString> ownAccounts_;
    Fields fields_;
    int documents_ = 0;
    bool open_ = false;  // a "СекцияДокумент" line not closed yet
    bool ended_ = false; // "КонецФайла" was read
    bool decided_ = false, accountsLate_ = false;
    QString refusal_;      // a cut or damaged file: nothing after can change it
    QString fieldRefusal_; // the first document that cannot be read, unless the file is cut
};
