#include "BankExchange.h"

#include <algorithm>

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

    if (!dm.connected()) {
        rebuild();
        return;
    }
    try {
        QList<KnigaRow> rows = newKnigaRows(dm, statement);
        // A document of another year would count in this book's tax base.
        if (const int year = bookYear(dm, idYEAR); year > 0) {
            const QString yearText = QString::number(year);
            const auto otherYear = [&](const KnigaRow& r) { return !r.date.startsWith(yearText); };
            const qsizetype others = std::count_if(rows.cbegin(), rows.cend(), otherYear);
            if (others > 0 &&
                dm.dialogs().confirm(
                    QStringLiteral("Документов с датой не из %1 года (года активной книги): %2.\r\n"
                                   "Пропустить их? «Да» — загрузить только документы %1 года, "
                                   "«Нет» — загрузить все.")
                        .arg(yearText)
                        .arg(others)))
                rows.removeIf(otherYear);
        }
        if (!rows.isEmpty()) writeKnigaRows(dm, rows, idYEAR);
    } catch (const std::exception& e) {
        dm.reportDbError(QStringLiteral("BankExchange"), e);
    }
    rebuild();
}
