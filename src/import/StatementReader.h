#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include "BankStatement.h"

class JobProgress;
class QIODevice;

// Recognises and reads a statement file, giving its entries to `sink` in file order as they are read:
// the file is never held whole. The format is told by the first line; the extension, compared with its
// letter case, only refuses a ".txt" that is not 1C exchange text and a ".csv" that is not the wallet's
// list (WrongFormat). Any other extension is read by its first line. Unless Ok is returned, what reached
// the sink is to be thrown away. `progress` gets one stage, stepped by the bytes read; `ownInns` are the
// organisation's INNs known beforehand. Throws AppError when the file's code page cannot be decoded,
// JobCancelled when the job is cancelled.
BankStatement readBankStatement(QIODevice& device, const QString& fileName, StatementSink& sink,
                                JobProgress* progress = nullptr, const QSet<QString>& ownInns = {});

// The same, keeping the entries in the statement.
BankStatement readBankStatement(QIODevice& device, const QString& fileName);
BankStatement readBankStatement(const QByteArray& bytes, const QString& fileName);
