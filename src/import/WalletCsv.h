#pragma once

#include <QString>
#include <QStringView>

#include "BankStatement.h"

// Reads the wallet's operations list a line at a time after its first line, giving each operation to
// the sink; the first five lines are the header. A line with fewer than six fields, or whose date or
// amount cannot be read, makes the whole statement Unreadable, naming the line; what reached the sink
// before is then to be thrown away.
class WalletCsv {
public:
    explicit WalletCsv(StatementSink& sink) : sink_(sink) {}
    // The next line, the file's line `lineNo`; false after a line that refuses the file.
    bool line(QStringView line, int lineNo);
    BankStatement finish() const;

private:
    StatementSink& sink_;
    int lines_ = 1; // the first line was read before
    QString refusal_;
};

// The counterparty of every wallet operation.
QString walletClient();
