#pragma once

#include <QList>
#include <QStringView>

#include "BankStatement.h"

// Reads the wallet's operations list: `lines` are the trimmed file's lines, five header lines
// first; `firstLineNo` is the file's number of lines[0], for messages. A line with fewer than six
// fields, or whose date or amount cannot be read, makes the whole statement Unreadable.
BankStatement parseWalletCsv(const QList<QStringView>& lines, int firstLineNo = 1);

// The counterparty of every wallet operation.
QString walletClient();
