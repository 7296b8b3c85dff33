#include <atomic>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

#include "MainWindowFixture.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A 1C statement of `documents` incoming payments of 2024, in UTF-8 with LF or, when `cp1251`, in
// Windows-1251 with CRLF; document `badAmount` (from 1), when given, has an amount no card takes.
void writeStatement(const QString& path, int documents, bool cp1251 = false, int badAmount = 0) {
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
    if (badAmount > 0)
        s.replace(QStringLiteral("Сумма=%1.50\n").arg(badAmount),
                  QStringLiteral("Сумма=%1.505\n").arg(badAmount));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (cp1251) {
        QStringEncoder enc("windows-1251");
        f.write(enc(s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    } else {
        f.write(s.toUtf8());
    }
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
    command("acDohod");
    main->chooseStatementFile = [statement] { return statement; };
    const QString kudir = dir.filePath("files/kudir.xlsx"), docs = dir.filePath("files/docs.xlsx");
    for (const QString& f : {kudir, docs}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("the previous workbook");
    }

    const auto book = [](TfMain* m) { m->findChild<QAction*>("acPrintBookRashod")->trigger(); };
    const auto printout = [](TfMain* m) { child<QToolButton>(m, "btPrintDohod")->click(); };
    const auto import = [](TfMain* m) { child<QToolButton>(m, "btImportDohod")->click(); };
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
        TDM& data = dm();
        int writes = 0;
        main->jobs.setStepHook([&](JobProgress&) {
            if (held) return;
            // An import is held once it has written a few rows of its transaction.
            if (c.insideTransaction && (!data.inTransaction() || ++writes < 5)) return;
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
                // The text says the percentage; the bar must not say it a second time.
                auto* bar = progress->findChild<QProgressBar*>();
                EXPECT_TRUE(bar && !bar->isTextVisible());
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
        // A finished import says what it loaded.
        EXPECT_EQ(dialogs.messages, c.insideTransaction && !c.cancel
                                        ? QStringList{"Загружено в книгу: 30 (поступлений: 30, списаний: 0)."}
                                        : QStringList());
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

// A statement of a few thousand documents, more than one piece of the file, is read, checked and
// written a document at a time: it all arrives when let go; a damaged document near its end, or a
// cancel once half of it is written, leaves the register exactly as it was.
TEST_F(MainWindowTest, ALargeStatementImportsWholeOrNotAtAll) {
    startWithBook();
    addKniga(1, "+", "2024-03-02", "1.50", "ООО \"Клиент\"", {}, "Оплата по счету 1", "1");
    start();
    command("acDohod");
    constexpr int kDocuments = 3000;
    const auto registerText = [this] {
        return scalar(
            "SELECT count(*) || ':' || group_concat(ID || '|' || TYPE || '|' || CLIENT || '|' || DATE || "
            "'|' || DOC_NUM || '|' || SUMM || '|' || OSNOV, ';') || ':' || "
            "(SELECT group_concat(seq) FROM sqlite_sequence WHERE name = 'KNIGA') FROM KNIGA");
    };
    TDM& data = dm();
    const struct {
        const char* name;
        bool cp1251;
        int badAmount;   // a document whose amount refuses the file
        int cancelAfter; // documents written before Cancel
        QString message; // the one message shown
    } cases[] = {
        {"damaged near the end, utf-8", false, kDocuments - 2, 0,
         "Документ № 2998: в сумме «2998.505» больше двух знаков после точки или запятой: копейки пишутся "
         "двумя "
         "знаками.\r\nФайл не загружен."},
        {"damaged near the end, windows-1251", true, kDocuments - 2, 0,
         "Документ № 2998: в сумме «2998.505» больше двух знаков после точки или запятой: копейки пишутся "
         "двумя "
         "знаками.\r\nФайл не загружен."},
        {"cancelled half way", true, 0, kDocuments / 2, {}},
        {"let go, utf-8", false, 0, 0, {}},
        {"let go again, windows-1251: all duplicates", true, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString statement = dir.filePath(QStringLiteral("large%1.txt").arg(c.cp1251));
        writeStatement(statement, kDocuments, c.cp1251, c.badAmount);
        main->chooseStatementFile = [statement] { return statement; };
        const QString before = registerText();
        dialogs.reset();
        int written = 0;
        bool cancelled = false;
        main->jobs.setStepHook([&](JobProgress& progress) {
            // A step inside the transaction is a document written.
            if (c.cancelAfter == 0 || cancelled || !data.inTransaction() || ++written < c.cancelAfter) return;
            cancelled = true;
            progress.cancel();
        });
        part<QToolButton>(registerView("Dohod"), "btImport")->click();
        main->jobs.setStepHook({});

        const QString summary =
            c.cp1251 ? QStringLiteral("Загружено в книгу: 0 (поступлений: 0, списаний: 0).\r\n"
                                      "Уже были в книге: %1.")
                           .arg(kDocuments)
                     : QStringLiteral("Загружено в книгу: %1 (поступлений: %1, списаний: 0).\r\n"
                                      "Уже были в книге: 1.")
                           .arg(kDocuments - 1);
        EXPECT_EQ(dialogs.messages, !c.message.isEmpty() ? QStringList{c.message}
                                    : c.cancelAfter > 0  ? QStringList()
                                                         : QStringList{summary});
        if (c.cancelAfter > 0) {
            EXPECT_TRUE(cancelled);
        }
        if (!c.message.isEmpty() || c.cancelAfter > 0) {
            EXPECT_EQ(registerText(), before);
            continue;
        }
        EXPECT_EQ(count("KNIGA"), kDocuments) << "document 1 was there before";
        EXPECT_EQ(
            scalar(
                "SELECT count(DISTINCT DOC_NUM) || ' ' || min(CAST(DOC_NUM AS INTEGER)) || ' ' || "
                "max(CAST(DOC_NUM AS INTEGER)) || ' ' || CAST(round(sum(SUMM) * 100) AS INTEGER) FROM KNIGA"),
            QStringLiteral("%1 1 %1 %2")
                .arg(kDocuments)
                .arg(kDocuments * (kDocuments + 1) / 2 * 100 + kDocuments * 50));
        EXPECT_EQ(scalar("SELECT CLIENT || '|' || DATE || '|' || OSNOV FROM KNIGA WHERE DOC_NUM = '2999'"),
                  "ООО \"Клиент\"|2024-03-04|Оплата по счету 2999");
    }
}
