#pragma once

#include <QString>
#include <QStringView>

#include "BankStatement.h"

// Reads the wallet's operations list a line at a time after its first line, giving each operation to
// the sink. The lines before the header line, the one that names the columns "Тип", "Дата…" and "Сумма",
// are skipped; "Номер" and "Описание" are read when the header names them. The export quotes nothing:
// a ";" separates, except that a line with more fields than the header gives the extra ones to the
// description, whose own ";" they were. A list without the header line, or a line with fewer fields
// than the header or whose type, date or amount cannot be read, makes the whole statement Unreadable,
// naming the line; what reached the sink before is then to be thrown away.
class WalletCsv {
public:
    explicit WalletCsv(StatementSink& sink) : sink_(sink) {}
    // The next line, the file's line `lineNo`; false after a line that refuses the file.
    bool line(QStringView line, int lineNo);
    BankStatement finish() const;

private:
    bool header(const QList<QStringView>& fields);
    bool operation(const QList<QStringView>& fields, int lineNo);

    StatementSink& sink_;
    // The columns as the header names them, -1 when it does not.
    struct Columns {
        qsizetype type = -1, date = -1, summ = -1, num = -1, purpose = -1, count = 0;
    } columns_;
    bool headerFound_ = false;
    QString refusal_;
};

// The counterparty of every wallet operation.
QString walletClient();
