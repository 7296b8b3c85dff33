#include "WalletCsv.h"

#include "Functions.h"
#include "StatementText.h"

QString walletClient() {
    return QStringLiteral("ЮMoney");
}

BankStatement parseWalletCsv(const QList<QStringView>& lines, int firstLineNo) {
    constexpr int kHeaderLines = 5;
    BankStatement statement;
    statement.format = BankStatement::Format::Wallet;
    for (qsizetype i = kHeaderLines; i < lines.size(); ++i) {
        const QString lineName = QStringLiteral("Строка %1").arg(firstLineNo + i);
        // The export quotes nothing: every ";" separates, quotes stay part of the field.
        const QList<QStringView> fields = lines.at(i).split(QLatin1Char(';'));
        bool blank = true;
        for (const QStringView f : fields)
            blank = blank && f.trimmed().isEmpty();
        if (blank) continue;
        if (fields.size() < 6)
            return BankStatement::failure(
                BankStatement::Status::Unreadable,
                unreadableMessage(lineName + QStringLiteral(": ожидалось не меньше шести полей через «;», "
                                                            "в строке %1.")
                                                 .arg(fields.size())));

        const QString dateText = fields.at(1).trimmed().left(10).toString();
        const QDate date = strToDateFmt(QStringLiteral("dd.mm.yyyy"), dateText);
        if (date == zeroDate())
            return BankStatement::failure(BankStatement::Status::Unreadable,
                                          unreadableMessage(lineName +
                                                            QStringLiteral(": не удалось прочитать дату «") +
                                                            dateText + QStringLiteral("».")));
        QString summ = fields.at(2).trimmed().toString();
        summ.replace(QLatin1Char(','), QLatin1Char('.'));
        if (!isPlainAmount(summ))
            return BankStatement::failure(
                BankStatement::Status::Unreadable,
                unreadableMessage(lineName + QStringLiteral(": не удалось прочитать сумму «") +
                                  messageValue(fields.at(2)) + QStringLiteral("».")));

        StatementEntry e;
        e.type = fields.at(0).trimmed().toString();
        e.date = date;
        e.summ = summ;
        e.purpose = fields.at(5).toString();
        e.nameLine = walletClient();
        statement.entries << e;
    }
    return statement;
}
