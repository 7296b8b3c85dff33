#include "StatementReader.h"

#include <QFileInfo>
#include <QIODevice>

#include "ClientBankExchange.h"
#include "StatementText.h"
#include "WalletCsv.h"

BankStatement readBankStatement(const QByteArray& bytes, const QString& fileName) {
    const QString text = decodeStatementText(bytes);
    int firstLineNo = 1;
    const QList<QStringView> lines = statementLines(text, &firstLineNo);
    const QStringView first = lines.isEmpty() ? QStringView() : lines.first();

    const bool clientBank = first.trimmed() == QLatin1String("1CClientBankExchange");
    const bool wallet = first.startsWith(QStringLiteral("Список операций по счету №"));
    const QString ext = QFileInfo(fileName).suffix();
    if ((ext == QLatin1String("txt") && !clientBank) || (ext == QLatin1String("csv") && !wallet))
        return BankStatement::failure(BankStatement::Status::WrongFormat);

    return clientBank ? parseClientBankExchange(lines) : parseWalletCsv(lines, firstLineNo);
}

BankStatement readBankStatement(QIODevice& device, const QString& fileName) {
    return readBankStatement(device.readAll(), fileName);
}
