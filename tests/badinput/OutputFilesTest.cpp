// Templates and output folders that a book run cannot use: each run stops with its message, opens
// nothing and leaves every file it found as it was.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QToolButton>

#include "BadInputFixture.h"
#include "DataM.h"
#include "RegisterView.h"
#include "TfMain.h"

namespace {

struct BookCommand {
    const char* action;
    const char* tag;
    const char* templateName;
};

const BookCommand kBooks[] = {
    {"acPrintBookDohod", "CreateKudirUsn", "kudir2024usn.bhtmp"},
    {"acPrintBookRashod", "CreateKudirUsn", "kudir2024usn.bhtmp"},
    {"acPrintBookESN", "CreateKudirEsn", "kudir2024esn.bhtmp"},
    {"acPrintBookPSN", "CreateKudirPsn", "kudir2024psn.bhtmp"},
};

// The immutable attribute stops root as well, where the file system has it. Cleared again when the
// guard goes, so that the temporary folder can be removed.
class Immutable {
public:
    explicit Immutable(const QString& path) : path_(path) { set_ = chattr("+i"); }
    ~Immutable() {
        if (set_) chattr("-i");
    }
    bool isSet() const { return set_; }

private:
    bool chattr(const char* flag) {
        QProcess p;
        p.start(QStringLiteral("chattr"), {QString::fromLatin1(flag), path_});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString path_;
    bool set_ = false;
};

} // namespace

class OutputFilesTest : public BadInputTest {
protected:
    void SetUp() override {
        BadInputTest::SetUp();
        exec("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, OSNOV) VALUES(" +
             QString::number(bookId) + ", 1, '+', 'Ромашка', '2024-01-10', '1', 1500.5, 'Договор')");
    }
    void run(const char* action) {
        QAction* a = main().findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void printRegister() {
        command("acDohod");
        click(part<QToolButton>(registerView("Dohod"), "btPrint"));
    }
    // One message with the routine's tag naming `file`, nothing opened, the records all there.
    void expectRefused(const QString& tag, const QString& file) {
        ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join(" | ").toStdString();
        EXPECT_TRUE(dialogs.messages[0].startsWith(tag + "\r\n")) << dialogs.messages[0].toStdString();
        EXPECT_TRUE(dialogs.messages[0].contains(QDir::toNativeSeparators(file)))
            << dialogs.messages[0].toStdString();
        EXPECT_EQ(shell.opened, QStringList());
        EXPECT_EQ(count("KNIGA"), 1);
        dialogs.reset();
    }
    QStringList filesInFiles() const {
        return QDir(filesDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
};

TEST_F(OutputFilesTest, ATemplateThatIsNoWorkbookStopsTheBookAndKeepsTheOldOne) {
    struct Spoil {
        const char* what;
        std::function<QByteArray(const QByteArray&)> content;
    };
    const Spoil spoils[] = {
        {"a text file", [](const QByteArray&) { return QByteArray("Шаблон книги\r\nстрока 2\r\n"); }},
        {"an empty file", [](const QByteArray&) { return QByteArray(); }},
        {"the first half of the template", [](const QByteArray& b) { return b.left(b.size() / 2); }},
    };
    const QByteArray oldBook = "the previous book";
    writeFile(filesDir() + "kudir.xlsx", oldBook);
    for (const BookCommand& b : kBooks) {
        const QString tmpl = templatePath(b.templateName);
        const QByteArray good = fileBytes(tmpl);
        for (const Spoil& s : spoils) {
            SCOPED_TRACE(std::string(b.action) + ", " + s.what);
            writeFile(tmpl, s.content(good));
            run(b.action);
            expectRefused(b.tag, tmpl);
            EXPECT_EQ(fileBytes(filesDir() + "kudir.xlsx"), oldBook);
            EXPECT_EQ(filesInFiles(), QStringList{"kudir.xlsx"});
        }
        writeFile(tmpl, good);
    }
    // With its template back, the book is made again.
    run("acPrintBookPSN");
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(shell.opened, QStringList{filesDir() + "kudir.xlsx"});
}

// "files" taken by a plain file: no folder can be made there, for root neither.
TEST_F(OutputFilesTest, AFilesFolderThatIsAFileStopsEveryPrintout) {
    ASSERT_TRUE(QDir(filesDir()).removeRecursively());
    const QString files = QDir::cleanPath(filesDir());
    writeFile(files, "not a folder");
    for (const BookCommand& b : kBooks) {
        SCOPED_TRACE(b.action);
        run(b.action);
        expectRefused(b.tag, filesDir() + "kudir.xlsx");
    }
    printRegister();
    expectRefused("CreateXLSXlist", filesDir() + "docs.xlsx");
    EXPECT_EQ(fileBytes(files), "not a folder");
    expectTablesIntact();
}

// A folder marked immutable takes no new file and lets none be replaced, whoever asks.
TEST_F(OutputFilesTest, AnImmutableFilesFolderStopsEveryPrintoutAndKeepsItsFiles) {
    run("acPrintBookDohod");
    printRegister();
    ASSERT_EQ(dialogs.messages, QStringList());
    shell.opened.clear();
    const QByteArray kudir = fileBytes(filesDir() + "kudir.xlsx");
    const QByteArray docs = fileBytes(filesDir() + "docs.xlsx");

    Immutable guard(QDir::cleanPath(filesDir()));
    if (!guard.isSet()) GTEST_SKIP() << "chattr +i does not work on this file system";
    for (const BookCommand& b : kBooks) {
        SCOPED_TRACE(b.action);
        run(b.action);
        expectRefused(b.tag, filesDir() + "kudir.xlsx");
    }
    printRegister();
    expectRefused("CreateXLSXlist", filesDir() + "docs.xlsx");
    EXPECT_EQ(fileBytes(filesDir() + "kudir.xlsx"), kudir);
    EXPECT_EQ(fileBytes(filesDir() + "docs.xlsx"), docs);
    EXPECT_EQ(filesInFiles(), (QStringList{"docs.xlsx", "kudir.xlsx"}));
}

TEST_F(OutputFilesTest, AnOutputWorkbookThatCannotBeReplacedStaysAsItWas) {
    // A folder in the workbook's place.
    ASSERT_TRUE(QDir().mkpath(filesDir() + "kudir.xlsx"));
    writeFile(filesDir() + "kudir.xlsx/inside", "kept");
    ASSERT_TRUE(QDir().mkpath(filesDir() + "docs.xlsx"));
    for (const BookCommand& b : kBooks) {
        SCOPED_TRACE(b.action);
        run(b.action);
        expectRefused(b.tag, filesDir() + "kudir.xlsx");
    }
    printRegister();
    expectRefused("CreateXLSXlist", filesDir() + "docs.xlsx");
    EXPECT_EQ(fileBytes(filesDir() + "kudir.xlsx/inside"), "kept");
    EXPECT_EQ(filesInFiles(), (QStringList{"docs.xlsx", "kudir.xlsx"}));

    // An immutable workbook: the new one is written beside it but cannot take its place.
    ASSERT_TRUE(QDir(filesDir()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(filesDir()));
    run("acPrintBookRashod");
    ASSERT_EQ(dialogs.messages, QStringList());
    shell.opened.clear();
    const QByteArray old = fileBytes(filesDir() + "kudir.xlsx");
    Immutable guard(filesDir() + "kudir.xlsx");
    if (!guard.isSet()) GTEST_SKIP() << "chattr +i does not work on this file system";
    run("acPrintBookPSN");
    expectRefused("CreateKudirPsn", filesDir() + "kudir.xlsx");
    EXPECT_EQ(fileBytes(filesDir() + "kudir.xlsx"), old);
    EXPECT_EQ(filesInFiles(), QStringList{"kudir.xlsx"});
}
