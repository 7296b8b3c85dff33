#include <atomic>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include "MainWindowFixture.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A 1C statement of `documents` incoming payments of 2024.
void writeStatement(const QString& path, int documents) {
    QString s = QStringLiteral("1CClientBankExchange\nВерсияФормата=1.03\nКодировка=Windows\n"
                               "РасчСчет=40702810900000000001\nСекцияРасчСчет\n"
                               "РасчСчет=40702810900000000001\nКонецРасчСчет\n");
    for (int i = 1; i <= documents; ++i)
        s += QStringLiteral("СекцияДокумент=Платежное поручение\nНомер=%1\nДата=%2.03.2024\nСумма=%1.50\n"
                            "ПлательщикСчет=40702810100000000111\nПлательщикИНН=7701000001\n"
                            "Плательщик1=ООО \"Клиент\"\nПолучательСчет=40702810900000000001\n"
                            "ДатаПоступило=%2.03.2024\nПолучательИНН=500100000001\n"
                            "Получатель1=ИП Иванов\nНазначениеПлатежа=Оплата по счету %1\nКонецДокумента\n")
                 .arg(i)
                 .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    s += QStringLiteral("КонецФайла\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(s.toUtf8());
}

struct HeldJob {
    const char* name;
    // What starts the job, through the window's controls.
    std::function<void(TfMain*)> start;
    QString progressText;
    // When the job is held: a book or printout at its first step, an import inside its write.
    bool insideTransaction;
    bool cancel;
};

} // namespace

// A book, a register printout and an import run while the window thread goes on answering: the job
// is held at a step of its own until a timer queued on the window thread has fired and the progress
// dialog is up. Cancel then leaves the previous workbooks byte for byte and the register row for
// row; letting the job go on finishes it as usual.
TEST_F(MainWindowTest, LongJobsLeaveTheWindowAnsweringAndCancelLeavesEverythingAsItWas) {
    startWithBook();
    QDir().mkpath(dir.filePath("templates"));
    QDir().mkpath(dir.filePath("files"));
    for (const char* name : {"kudir2024usn.bhtmp", "kudir2024esn.bhtmp", "kudir2024psn.bhtmp"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(BUKHTON_TEMPLATES_DIR "/") + name, dir.filePath("templates/") + name));
    for (int i = 0; i < 40; ++i)
        addKniga(i % 4 + 1, i % 3 ? "+" : "-",
                 QStringLiteral("2024-%1-10").arg((i % 4) * 3 + 1, 2, 10, QChar(u'0')),
                 QString::number(100 + i), "Альфа", {}, QStringLiteral("Основание %1").arg(i));
    const QString statement = dir.filePath("statement.txt");
    writeStatement(statement, 30);
    start();
    main->acDohodExecute();
    main->chooseStatementFile = [statement] { return statement; };
    const QString kudir = dir.filePath("files/kudir.xlsx"), docs = dir.filePath("files/docs.xlsx");
    for (const QString& f : {kudir, docs}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("the previous workbook");
    }

    const auto book = [](TfMain* m) { m->findChild<QAction*>("acPrintBookRashod")->trigger(); };
    const auto printout = [](TfMain* m) { m->DohodLayout->btPrint->click(); };
    const auto import = [](TfMain* m) { m->DohodLayout->btImport->click(); };
    const HeldJob cases[] = {
        {"book, cancelled", book, "Формирование книги", false, true},
        {"printout, cancelled", printout, "Формирование списка", false, true},
        {"import, cancelled", import, "Загрузка выписки", true, true},
        {"book, let go", book, "Формирование книги", false, false},
        {"import, let go", import, "Загрузка выписки", true, false},
    };
    for (const HeldJob& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray kudirBefore = readAll(kudir), docsBefore = readAll(docs);
        const QStringList filesBefore = QDir(dir.filePath("files")).entryList(QDir::Files);
        const int rowsBefore = count("KNIGA");
        dialogs.reset();
        shell.opened.clear();

        std::atomic<bool> held{false}, gateOpened{false};
        QSemaphore gate;
        sqlite3* db = dm().FDConn.handle();
        int writes = 0;
        main->jobs.setStepHook([&, db](JobProgress&) {
            if (held) return;
            // An import is held once it has written a few rows of its transaction.
            if (c.insideTransaction && (sqlite3_get_autocommit(db) || ++writes < 5)) return;
            held = true;
            // Only a job run on the window thread would wait here in vain; the bound ends that hang.
            gateOpened = gate.tryAcquire(1, 60000);
        });
        bool answered = false, answeredWhileHeld = false;
        QString shownText;
        // Acts once the job is held; an import holds in its second job, the write.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!held) return;
            watch.stop();
            QTimer::singleShot(0, main, [&] { answered = true; });
            EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }));
            QProgressDialog* progress = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
                return progress && progress->isVisible();
            }));
            if (progress) {
                shownText = progress->labelText();
                if (c.cancel) {
                    auto* button = progress->findChild<QPushButton*>();
                    EXPECT_EQ(button ? button->text() : QString(), "Отмена");
                    if (button) button->click();
                }
            }
            // The job cannot end before this release.
            answeredWhileHeld = answered;
            gate.release();
        });
        watch.start();
        c.start(main);
        main->jobs.setStepHook({});

        EXPECT_TRUE(held);
        EXPECT_TRUE(gateOpened);
        EXPECT_TRUE(answeredWhileHeld);
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.progressText + "… \\d+ %"))
                        .match(shownText)
                        .hasMatch())
            << shownText.toStdString();
        EXPECT_EQ(dialogs.messages, QStringList());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        if (c.cancel) {
            EXPECT_EQ(readAll(kudir), kudirBefore);
            EXPECT_EQ(readAll(docs), docsBefore);
            EXPECT_EQ(QDir(dir.filePath("files")).entryList(QDir::Files), filesBefore);
            EXPECT_EQ(count("KNIGA"), rowsBefore);
            EXPECT_EQ(shell.opened, QStringList());
        } else if (c.insideTransaction) {
            EXPECT_EQ(count("KNIGA"), rowsBefore + 30);
        } else {
            EXPECT_NE(readAll(kudir), kudirBefore);
            EXPECT_EQ(shell.opened, QStringList{kudir});
        }
    }
}
