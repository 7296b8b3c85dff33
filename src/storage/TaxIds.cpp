/*
 * Checks the form of taxpayer numbers and answers with the message to show, or an empty text. An
 * INN is tested for length, then for digits, then for its check digits, and the first rule broken
 * decides the message. The helpers that compute check digits rely on that order.
 */
#include "TaxIds.h"

#include <QRegularExpression>

namespace {

// The check digit over the first weights.size() digits: the weighted sum modulo 11, then modulo 10.
int checkDigit(const QString& digits, std::initializer_list<int> weights) {
    int sum = 0, i = 0;
    for (int w : weights)
        sum += w * digits.at(i++).digitValue();
    // A remainder of 10 has no single digit and becomes 0. The sum 279 leaves 4, while the sum 21
    // leaves 10 and so gives 0.
    return sum % 11 % 10;
}

// Expects 10 or 12 digits, already checked by the caller; a shorter text would be indexed past its
// end.
bool checkDigitsHold(const QString& inn) {
    if (inn.size() == 10) return checkDigit(inn, {2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(9).digitValue();
    // A long number has two check digits: the eleventh is computed from the first ten, the twelfth
    // from the first eleven, so it covers the other check digit as well.
    return checkDigit(inn, {7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(10).digitValue() &&
           checkDigit(inn, {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn.at(11).digitValue();
}

bool allDigits(const QString& s) {
    // The range is compared directly because Unicode knows digits of other scripts, which are not
    // accepted here.
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

QString innProblem(const QString& inn, InnOwner owner) {
    if (inn.isEmpty()) return QString();
    const bool lengthOk = owner == InnOwner::Company      ? inn.size() == 10
                          : owner == InnOwner::SoleTrader ? inn.size() == 12
                                                          : inn.size() == 10 || inn.size() == 12;
    if (!lengthOk || !allDigits(inn)) {
        switch (owner) {
        case InnOwner::Company:
            return QStringLiteral("ИНН организации должен состоять из 10 цифр.");
        case InnOwner::SoleTrader:
            return QStringLiteral("ИНН индивидуального предпринимателя должен состоять из 12 цифр.");
        case InnOwner::Client:
            return QStringLiteral("ИНН клиента должен состоять из 10 цифр (организация) или 12 цифр "
                                  "(предприниматель, физическое лицо).");
        }
    }
    if (!checkDigitsHold(inn))
        return QStringLiteral("ИНН %1 не проходит проверку контрольных цифр: в номере ошибка.").arg(inn);
    return QString();
}

QString kppProblem(const QString& kpp) {
    // Compiled once and kept for later calls. The letters must be capital Latin ones, so a
    // Cyrillic letter that looks the same fails.
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}[0-9A-Z]{2}[0-9]{3}$"));
    if (kpp.isEmpty() || re.match(kpp).hasMatch()) return QString();
    return QStringLiteral("КПП должен состоять из 9 символов: 4 цифры, затем 2 цифры или заглавные латинские "
                          "буквы, затем 3 цифры.");
}
