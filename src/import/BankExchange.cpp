#include "BankExchange.h"

#include <memory>

#include <QFile>
#include <QFileInfo>

#include "DataM.h"
#include "Database.h"
#include "DbError.h"
#include "Dialogs.h"
#include "Job.h"
#include "StatementReader.h"

QString notAStatementFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists() || info.isFile()) return QString();
    // Reading a pipe waits for a writer and a device may never end: only a file on the disk is read.
    return QStringLiteral("«") + fileName +
           QStringLiteral("» — не файл, а папка, канал или устройство.\r\nВыберите файл выписки.");
}

namespace {

// The repeats of one file named as the question lists them: the first ten, then how many more.
QString repeatsQuestion(const QList<KnigaImport::Repeat>& repeats) {
    constexpr qsizetype kListed = 10;
    QString s = QStringLiteral("В файле повторяются документы:");
    for (qsizetype i = 0; i < std::min(kListed, repeats.size()); ++i)
        s += QStringLiteral("\r\n") + repeats[i].text;
    if (repeats.size() > kListed) s += QStringLiteral("\r\n… и ещё %1.").arg(repeats.size() - kListed);
    return s +
           QStringLiteral("\r\nЗагрузить повторы? «Да» — загрузить каждый документ столько раз, сколько он "
                          "есть в файле, «Нет» — по одному разу, «Отмена» — не загружать выписку.");
}

} // namespace

std::optional<ImportSummary> BankExchange(const QString& fileName, TDM& dm, int idYEAR,
                                          const std::function<void()>& rebuildView, Dialogs& dialogs,
                                          JobRunner* jobs) {
    JobRunner& runner = jobs ? *jobs : inlineJobRunner();
    const QString jobText = QStringLiteral("Загрузка выписки");
    const auto rebuild = [&] {
        if (rebuildView) rebuildView();
    };
    if (fileName.trimmed().isEmpty()) {
        rebuild();
        return std::nullopt;
    }
    if (const QString refusal = notAStatementFile(fileName); !refusal.isEmpty()) {
        dialogs.showMessage(refusal);
        return std::nullopt;
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs.showMessage(QStringLiteral("Не удалось открыть файл «") + fileName +
                            QStringLiteral("».\r\n") + file.errorString());
        return std::nullopt;
    }
    std::optional<ImportSummary> summary;
    try {
        // The statement is read, checked and written a document at a time in one transaction, so a
        // file of any size takes little memory; a refused file, an error or a cancel rolls it back. The
        // transaction stays open over the questions about repeats and other years and is committed or
        // rolled back after them.
        BankStatement statement;
        std::unique_ptr<Transaction> transaction;
        std::unique_ptr<KnigaImport> import;
        QList<KnigaImport::Repeat> repeats;
        qint64 otherYears = 0, otherYearRepeats = 0;
        // Anything thrown takes the rows back on the worker, where the writing was done.
        const auto rollingBack = [&](const std::function<void()>& work) {
            try {
                work();
            } catch (...) {
                import.reset();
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
                statement = readBankStatement(file, fileName, *import, &progress, import->ownInns());
                if (statement.status != BankStatement::Status::Ok) {
                    import.reset();
                    transaction.reset();
                    return;
                }
                repeats = import->repeats();
                if (import->year() <= 0) return;
                otherYears = import->otherYears();
                for (const KnigaImport::Repeat& r : repeats)
                    otherYearRepeats += r.otherYear ? 1 : 0;
            });
        });
        file.close();
        switch (statement.status) {
        case BankStatement::Status::WrongFormat:
            dialogs.showMessage(QStringLiteral("Формат файла некорректен."));
            return std::nullopt;
        case BankStatement::Status::Unreadable:
            dialogs.showMessage(statement.error);
            return std::nullopt;
        case BankStatement::Status::Ok:
            break;
        }
        if (!dm.connected()) {
            rebuild();
            return std::nullopt;
        }
        // The questions are asked here, on the calling thread, while the rows wait uncommitted.
        const auto rollBack = [&] {
            runner.run(jobText, [&](JobProgress&) {
                import.reset();
                transaction.reset();
            });
        };
        bool dropRepeats = false;
        if (!repeats.isEmpty()) {
            const Dialogs::Answer a = dialogs.ask(repeatsQuestion(repeats));
            if (a == Dialogs::Answer::Cancel) {
                rollBack();
                rebuild();
                return std::nullopt;
            }
            dropRepeats = a == Dialogs::Answer::No;
            if (dropRepeats) otherYears -= otherYearRepeats;
        }
        // A document of another year would count in this book's tax base.
        bool skipOthers = false;
        if (otherYears > 0) {
            const Dialogs::Answer a =
                dialogs.ask(QStringLiteral("Документов с датой не из %1 года (года активной книги): %2.\r\n"
                                           "Пропустить их? «Да» — загрузить только документы %1 года, "
                                           "«Нет» — загрузить все, «Отмена» — не загружать выписку.")
                                .arg(import->year())
                                .arg(otherYears));
            if (a == Dialogs::Answer::Cancel) {
                rollBack();
                rebuild();
                return std::nullopt;
            }
            skipOthers = a == Dialogs::Answer::Yes;
        }
        runner.run(jobText, [&](JobProgress&) {
            rollingBack([&] {
                if (dropRepeats) import->dropRepeats();
                if (skipOthers) import->dropOtherYears();
                ImportSummary s = import->summary();
                import.reset();
                transaction->commit();
                transaction.reset();
                summary = std::move(s);
            });
        });
    } catch (const JobCancelled&) {
        // Nothing of the statement was stored: the write is one transaction, rolled back.
    } catch (const std::exception& e) {
        dialogs.showMessage(QStringLiteral("Ошибка БД [BankExchange]\r\n") + errorText(e));
    }
    rebuild();
    return summary;
}
