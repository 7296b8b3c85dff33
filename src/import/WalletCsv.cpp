#include "WalletCsv.h"

#include "Functions.h"
#include "StatementText.h"

QString walletClient() {
    return QStringLiteral("ЮMoney");
}

bool WalletCsv::line(QStringView line, int lineNo) {
    constexpr int kHeaderLines = 5;
    if (++lines_ <= kHeaderLines) return true;
    const QString lineName = QStringLiteral("Строка %1").arg(lineNo);
    const auto refuse = [&](const QString& what) {
        refusal_ = lineName + what;
        return false;
    };
    // The export quotes nothing: every ";" separates, quotes stay part of the field.
    const QList<QStringView> fields = line.split(QLatin1Char(';'));
    bool blank = true;
    for (const QStringView f : fields)
        blank = blank && f.trimmed().isEmpty();
    if (blank) return true;
    if (fields.size() < 6)
        return refuse(
            QStringLiteral(": ожидалось не меньше шести полей через «;», в строке %1.").arg(fields.size()));

    // Everything else in the program reads any type but "+" as an expense.
    const QString type = fields.at(0).trimmed().toString();
    if (type != QLatin1String("+") && type != QLatin1String("-"))
        return refuse(QStringLiteral(": тип операции «") + messageValue(type) +
                      QStringLiteral("» не распознан, ожидается «+» (поступление) или «-» (списание)."));
    const QString dateText = fields.at(1).trimmed().left(10).toString();
    const QDate date = strToDateFmt(QStringLiteral("dd.mm.yyyy"), dateText);
    if (date == zeroDate())
        return refuse(QStringLiteral(": не удалось прочитать дату «") + dateText + QStringLiteral("»."));
    QString summ = fields.at(2).trimmed().toString();
    summ.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const QString fault = amountFault(summ, fields.at(2)); !fault.isEmpty())
        return refuse(QStringLiteral(": ") + fault);

    StatementEntry e;
    e.type = type;
    e.date = date;
    e.summ = summ;
    e.purpose = fields.at(5).toString();
    e.nameLine = walletClient();
    sink_.add(e);
    return true;
}

BankStatement WalletCsv::finish() const {
    if (!refusal_.isEmpty())
        return BankStatement::failure(BankStatement::Status::Unreadable, unreadableMessage(refusal_));
    BankStatement statement;
    statement.format = BankStatement::Format::Wallet;
    return statement;
}
