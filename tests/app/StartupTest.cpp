/*
 * Starts the whole program in a temporary folder and checks what the first show of the main window
 * does with the database there: none yet, a file of another kind, or one locked by a second
 * process. Each test builds an AppContext with contextIn(), constructs a Program on it and calls
 * FormShow() while a ModalCloser dismisses the windows that would otherwise block. The results are
 * read from the recorded messages, the window titles and the connection state.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "DataM.h"
#include "Program.h"
#include "TestSupport.h"
#include "TfMain.h"

namespace {

// Closes every modal window the start-up opens (book choice, organisation card) as soon as it shows.
struct ModalCloser {
    // The timer still fires while FormShow() is blocked in a modal window, because that window
    // runs its own event loop. The closer must therefore exist before FormShow() is called.
    QTimer timer;
    QStringList seen;
    ModalCloser() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // The title is taken before closing, as the window may be gone afterwards.
                seen << w->windowTitle();
                w->close();
            }
        });
        timer.start();
    }
};

// The context keeps only pointers to dialogs and shell, so both must outlive the Program built
// from it; the tests declare them first for that reason.
AppContext contextIn(const QString& dir, RecordingDialogs& dialogs, RecordingShell& shell) {
    AppContext ctx;
    ctx.folder = ProgramFolder(dir);
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.updateBaseUrl = QStringLiteral("http://127.0.0.1:9"); // the discard port: nothing answers
    ctx.updateTimeoutMs = 500;
    return ctx;
}

} // namespace

TEST(Startup, FirstStartInEmptyFolder) {
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    RecordingShell shell;
    Program program(contextIn(dir.path(), dialogs, shell));
    ModalCloser closer;
    program.fMain->FormShow();
    EXPECT_TRUE(QFile::exists(dir.filePath("db/bukhton.db")));
    EXPECT_TRUE(QDir(dir.filePath("files")).exists());
    // Stops the test on a wrong count, because the next lines index both messages.
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(dialogs.messages[0].startsWith("Отсутствует активная книга доходов."));
    EXPECT_TRUE(dialogs.messages[1].startsWith("Отсутствует запись об организации."));
    EXPECT_EQ(closer.seen, (QStringList{"Выбор книги", "Организация"}));
    EXPECT_EQ(program.fMain->windowTitle(), "Бухтон | ");
    EXPECT_TRUE(program.DM->connected());
}

TEST(Startup, RefusesAFileThatIsNotADatabase) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("db"));
    QFile junk(dir.filePath("db/bukhton.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The line is 57 bytes long with its newline, so 100 copies make the 5700 bytes expected at
    // the end.
    junk.write(QByteArray("this is not a database, it is a letter to the tax office\n").repeated(100));
    junk.close();
    RecordingDialogs dialogs;
    RecordingShell shell;
    Program program(contextIn(dir.path(), dialogs, shell));
    ModalCloser closer;
    program.fMain->FormShow();
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.messages.first(),
              QStringLiteral("База данных не доступна: файл %1 не является базой данных.\r\nПереименуйте или "
                             "перенесите его и запустите программу снова: она создаст новую базу, в которую "
                             "можно восстановить копию из папки %2.")
                  .arg(QDir::toNativeSeparators(dir.filePath("db/bukhton.db")),
                       QDir::toNativeSeparators(dir.filePath("db/backup/"))));
    EXPECT_FALSE(program.DM->connected());
    EXPECT_EQ(program.fMain->windowTitle(), "Бухтон | ");
    // The refused file is left as it was.
    EXPECT_EQ(QFileInfo(dir.filePath("db/bukhton.db")).size(), 5700);
}

TEST(Startup, RefusesADatabaseLockedByAnotherProcess) {
    QTemporaryDir dir;
    {
        // The inner scope ends the life of this TDM before fork(): an SQLite connection must not
        // be carried into a child process.
        RecordingDialogs quiet;
        TDM dm(quiet);
        dm.createDB(dir.path() + "/db/", "bukhton.db");
    }
    // The child writes one byte once its INSERT has run, and the parent's read() blocks until
    // then, so the program never starts before the other process has used the file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Another program holding the file: an exclusive lock taken by a write and kept.
        RecordingDialogs d;
        TDM other(d);
        other.connect(dir.path() + "/db/bukhton.db");
        other.execute(Statement("INSERT INTO S_YEAR(NAME, YEAR) VALUES('x', 2024);"));
        (void)!write(ready[1], "1", 1);
        // Keeps the process, and with it the open connection, alive until the parent kills it.
        // _exit() would leave without running the cleanup of the copied test program.
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    RecordingDialogs dialogs;
    RecordingShell shell;
    {
        // The program lives in an inner scope, so it is destroyed while the child still runs and
        // never sees the file released.
        Program program(contextIn(dir.path(), dialogs, shell));
        ModalCloser closer;
        program.fMain->FormShow();
        EXPECT_FALSE(program.DM->connected());
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.messages.first(),
                  QStringLiteral("База данных не доступна: файл %1 занят другой программой.\r\nЗакройте "
                                 "программу, которая его открыла, и запустите «Бухтон» снова.")
                      .arg(QDir::toNativeSeparators(dir.path() + "/db/bukhton.db")));
    }
    // The child waits in pause() and has no other way to end; waitpid() then collects it so that
    // no zombie process remains.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}
