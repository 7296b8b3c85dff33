#pragma once

#include <functional>

#include <QString>

class TDM;

// Imports a bank statement (1C exchange text or wallet CSV) into KNIGA of the book `idYEAR`,
// skipping documents already recorded; `rebuildView` reloads the income and expense view.
void BankExchange(const QString& fileName, TDM& dm, int idYEAR, const std::function<void()>& rebuildView);
