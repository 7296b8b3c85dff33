#pragma once

#include <array>

#include <QSet>
#include <QString>
#include <QStringView>

#include "BankStatement.h"

// Reads the 1C client-bank exchange text a line at a time, after its first line
// "1CClientBankExchange", giving each document to the sink as its "КонецДокумента" line is read.
// A document is booked on the day the money moved: a receipt by "ДатаПоступило", an expense by
// "ДатаСписано", either by "Дата" when that is empty. Documents whose payer and recipient INN are equal,
// and those whose counterparty is the organisation itself (one of the statement's own accounts, or an
// INN found on the own account's side of a document or given as the organisation's), reach the sink as
// own transfers; documents without either INN as such. A file is whole only when every document is
// closed before the next opens and "КонецФайла" ends it: a cut or damaged file is refused rather than
// imported in part, and so is a file with a date or an amount that cannot be read, naming the document;
// what reached the sink before is then to be thrown away.
class ClientBankExchange {
public:
    // What is known to be the organisation's own before the first line: its accounts and INNs (the
    // organisation's INN, and what a first reading found after a document).
    struct Own {
        QSet<QString> accounts, inns;
    };
    explicit ClientBankExchange(StatementSink& sink, Own own = {});
    // The next line; false once the lines after it can change nothing.
    bool line(QStringView line);
    // After the last line: Ok, or Unreadable saying why.
    BankStatement finish() const;
    // An own account or INN came to light after a document the sink took: the file is to be read again
    // with own() known from the start.
    bool ownLate() const { return ownLate_; }
    const Own& own() const { return own_; }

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
        DateIn,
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
    void learn(QSet<QString>& set, const QString& value);

    StatementSink& sink_;
    Own own_;
    Fields fields_;
    int documents_ = 0;
    bool open_ = false;  // a "СекцияДокумент" line not closed yet
    bool ended_ = false; // "КонецФайла" was read
    bool decided_ = false, ownLate_ = false;
    QString refusal_;      // a cut or damaged file: nothing after can change it
    QString fieldRefusal_; // the first document that cannot be read, unless the file is cut
};
