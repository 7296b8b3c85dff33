#pragma once

#include <QByteArray>
#include <QString>

#include "BankStatement.h"

class QIODevice;

// Recognises and reads a statement file. The format is told by the first line; the extension,
// compared with its letter case, only refuses a ".txt" that is not 1C exchange text and a ".csv"
// that is not the wallet's list (WrongFormat). Any other extension is read by its first line.
BankStatement readBankStatement(const QByteArray& bytes, const QString& fileName);
BankStatement readBankStatement(QIODevice& device, const QString& fileName);
