#pragma once

#include <QString>

// Taxpayer numbers as the tax service issues them. Each check returns an empty text for a valid
// value, otherwise the message naming the rule that it breaks.

enum class InnOwner { Company, SoleTrader, Client };

// 10 digits for a company, 12 for a sole trader, either for a client; the check digits by the tax
// service's weights. An empty number passes: it is simply not known yet.
QString innProblem(const QString& inn, InnOwner owner);
// Nine characters: four digits, two digits or capital Latin letters, three digits. Empty passes.
QString kppProblem(const QString& kpp);
