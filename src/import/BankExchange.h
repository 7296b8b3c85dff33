#pragma once

#include <functional>

#include <QString>

class JobRunner;
class TDM;

// Imports a bank statement (1C exchange text or wallet CSV) into KNIGA of the book `idYEAR`,
// skipping documents already recorded; `rebuildView` reloads the income and expense view. Reading
// and writing run as long jobs of `jobs` (on the calling thread when none is given); a cancelled
// import stores nothing.
void BankExchange(const QString& fileName, TDM& dm, int idYEAR, const std::function<void()>& rebuildView,
                  JobRunner* jobs = nullptr);
