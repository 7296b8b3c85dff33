#include "BankExchange.h"

#include <QFile>

#include "DataM.h"
#include "Dialogs.h"
#include "StatementImport.h"
#include "StatementReader.h"

void BankExchange(const QString& fileName, TDM& dm, int idYEAR, const std::function<void()>& rebuildView) {
    const auto rebuild = [&] {
        if (rebuildView) rebuildView();
    };
    if (fileName.trimmed().isEmpty()) {
        rebuild();
        return;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        dm.dialogs().showMessage(QStringLiteral("Не удалось открыть файл «") + fileName +
                                 QStringLiteral("».\r\n") + file.errorString());
        return;
    }
    const BankStatement statement = readBankStatement(file, fileName);
    file.close();
    switch (statement.status) {
    case BankStatement::Status::WrongFormat:
        dm.dialogs().showMessage(QStringLiteral("Формат файла не корректен."));
        return;
    case BankStatement::Status::Unreadable:
        dm.dialogs().showMessage(statement.error);
        return;
    case BankStatement::Status::Ok:
        break;
    }

    const QList<KnigaRow> rows = newKnigaRows(dm, statement);
    if (!rows.isEmpty() && dm.connected()) {
        try {
            writeKnigaRows(dm.FDConn, rows, idYEAR);
        } catch (const std::exception& e) {
            dm.reportDbError(QStringLiteral("BankExchange"), e);
        }
    }
    rebuild();
}
