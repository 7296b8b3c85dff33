#include "BankExchange.h"

#include <algorithm>

#include <QFile>

#include "DataM.h"
#include "Dialogs.h"
#include "Job.h"
#include "StatementImport.h"
#include "StatementReader.h"

void BankExchange(const QString& fileName, TDM& dm, int idYEAR, const std::function<void()>& rebuildView,
                  JobRunner* jobs) {
    JobRunner& runner = jobs ? *jobs : inlineJobRunner();
    const QString jobText = QStringLiteral("Загрузка выписки");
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
    try {
        // Reading and the duplicate checks only read the database; the rows are then written in
        // one transaction of their own, after the question about other years.
        BankStatement statement;
        QList<KnigaRow> rows;
        runner.run(jobText, [&](JobProgress& progress) {
            progress.stage(0, 2, 1);
            statement = readBankStatement(file, fileName);
            file.close();
            if (statement.status == BankStatement::Status::Ok && dm.connected())
                rows = newKnigaRows(dm, statement, &progress);
        });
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
        if (!rows.isEmpty())
            runner.run(jobText, [&](JobProgress& progress) { writeKnigaRows(dm, rows, idYEAR, &progress); });
    } catch (const JobCancelled&) {
        // Nothing of the statement was stored: the write is one transaction, rolled back.
    } catch (const std::exception& e) {
        dm.reportDbError(QStringLiteral("BankExchange"), e);
    }
    rebuild();
}
