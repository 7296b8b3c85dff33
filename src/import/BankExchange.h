#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "StatementImport.h"

class Dialogs;
class JobRunner;
class TDM;

// Imports a bank statement (1C exchange text or wallet CSV) into KNIGA of the book `idYEAR`,
// skipping documents already recorded; `rebuildView` reloads the income and expense view. Reading
// and writing run as long jobs of `jobs` (on the calling thread when none is given); a cancelled
// import stores nothing. Messages and questions go through `dialogs`, on the calling thread. Gives
// what the import did when it was stored, nothing when the file was refused, the import failed or
// the user called it off.
std::optional<ImportSummary> BankExchange(const QString& fileName, TDM& dm, int idYEAR,
                                          const std::function<void()>& rebuildView, Dialogs& dialogs,
                                          JobRunner* jobs = nullptr);

// Why a file chosen for the import cannot be read as one: a folder, a pipe or a device. Empty for a
// regular file, and for one that does not exist (opening it says why).
QString notAStatementFile(const QString& fileName);
