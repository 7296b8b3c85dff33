#include "StatementReader.h"

#include <QFileInfo>
#include <QIODevice>

#include "ClientBankExchange.h"
#include "StatementText.h"
#include "WalletCsv.h"

BankStatement readBankStatement(const QByteArray& bytes, const QString& fileName) {
    qsizetype damagedAt = -1;
    const QString text = decodeStatementText(bytes, &damagedAt);
    int firstLineNo = 1;
    const QList<QStringView> lines = statementLines(text, &firstLineNo);
    const QStringView first = lines.isEmpty() ? QStringView() : lines.first();

    const bool clientBank = first.trimmed() == QLatin1String("1CClientBankExchange");
    const bool wallet = first.startsWith(QStringLiteral("Список операций по счету №"));
    const QString ext = QFileInfo(fileName).suffix();
    if ((ext == QLatin1String("txt") && !clientBank) || (ext == QLatin1String("csv") && !wallet))
        return BankStatement::failure(BankStatement::Status::WrongFormat);
    if (damagedAt >= 0)
        return BankStatement::failure(
            BankStatement::Status::Unreadable,
            unreadableMessage(QStringLiteral("Строка %1: файл в кодировке UTF-8 повреждён, часть знаков в "
                                             "нём не читается.")
                                  .arg(lineNumberAt(text, damagedAt))));

    return clientBank ? parseClientBankExchange(lines) : parseWalletCsv(lines, firstLineNo);
}

BankStatement readBankStatement(QIODevice& device, const QString& fileName) {
    return readBankStatement(device.readAll(), fileName);
}
