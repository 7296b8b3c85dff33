#pragma once

#include <QList>
#include <QStringView>

#include "BankStatement.h"

// Reads the 1C client-bank exchange text: `lines` are the trimmed file's lines, the first being
// "1CClientBankExchange". Documents whose payer and recipient INN are equal (transfers between
// own accounts, or documents without either INN) are left out; a date or an amount that cannot be
// read makes the whole statement Unreadable, naming the document.
BankStatement parseClientBankExchange(const QList<QStringView>& lines);
