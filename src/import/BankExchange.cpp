#include "BankExchange.h"

#include <memory>

#include <QFile>

#include "DataM.h"
#include "Database.h"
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
        // The statement is read, checked and written a document at a time in one transaction, so a
        // file of any size takes little memory; a refused file, an error or a cancel rolls it back. The
        // transaction stays open over the question about other years and is committed after it.
        BankStatement statement;
        std::unique_ptr<Transaction> transaction;
        std::unique_ptr<KnigaImport> import;
        // Anything thrown takes the rows back on the worker, where the writing was done.
        const auto rollingBack = [&](const std::function<void()>& work) {
            try {
                work();
            } catch (...) {
                transaction.reset();
                throw;
            }
        };
        runner.run(jobText, [&](JobProgress& progress) {
            if (!dm.connected()) {
                statement = readBankStatement(file, fileName);
                return;
            }
            rollingBack([&] {
                transaction = dm.transaction();
                import = std::make_unique<KnigaImport>(dm, idYEAR, &progress);
                statement = readBankStatement(file, fileName, *import, &progress);
                if (statement.status != BankStatement::Status::Ok) transaction.reset();
            });
        });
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
        // A document of another year would count in this book's tax base.
        bool skipOthers = false;
        if (import->year() > 0 && import->otherYears() > 0)
            skipOthers = dm.dialogs().confirm(
                QStringLiteral("Документов с датой не из %1 года (года активной книги): %2.\r\n"
                               "Пропустить их? «Да» — загрузить только документы %1 года, "
                               "«Нет» — загрузить все.")
                    .arg(import->year())
                    .arg(import->otherYears()));
        runner.run(jobText, [&](JobProgress&) {
            rollingBack([&] {
                if (skipOthers) import->dropOtherYears();
                import.reset();
                transaction->commit();
                transaction.reset();
            });
        });
    } catch (const JobCancelled&) {
        // Nothing of the statement was stored: the write is one transaction, rolled back.
    } catch (const std::exception& e) {
        dm.reportDbError(QStringLiteral("BankExchange"), e);
    }
    rebuild();
}
