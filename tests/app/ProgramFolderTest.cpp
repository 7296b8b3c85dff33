#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include "DbSafety.h"
#include "Program.h"
#include "TestSupport.h"
#include "TfAbout.h"
#include "TfMain.h"

namespace {

QFile::Permissions permissionsOf(const QString& path) {
    return QFileInfo(path).permissions() &
           (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}
const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

void makeFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// The program started on `folder` as main() starts it, its first show run with the start-up's
// questions (a book, an organisation) closed unanswered.
struct StartedProgram {
    RecordingDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<StartupChecks> checks;
    std::unique_ptr<Program> program;

    explicit StartedProgram(const ProgramFolder& folder) {
        AppContext ctx;
        ctx.folder = folder;
        ctx.dialogs = &dialogs;
        ctx.shell = &shell;
        ctx.updateBaseUrl = "http://127.0.0.1:9"; // nothing answers
        ctx.updateTimeoutMs = 500;
        ctx.folder.createFolders();
        checks = std::make_unique<StartupChecks>(ctx.folder.db(), dialogs);
        EXPECT_TRUE(checks->run()) << dialogs.messages.join("|").toStdString();
        program = std::make_unique<Program>(ctx);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        closer.start(10);
        program->fMain->FormShow();
    }
    QString dataFolderShown() const {
        const auto* label = program->fAbout->findChild<QLabel*>("lblDataFolder");
        EXPECT_NE(label, nullptr);
        EXPECT_TRUE(label && label->text().startsWith("Данные: "));
        return label ? label->toolTip() : QString();
    }
};

} // namespace

// The executable's folder decides: writable and carrying its templates, everything lies beside it;
// otherwise the user's data folder holds the data, the documents folder the workbooks.
TEST(ProgramFolder, TheExecutablesFolderDecidesTheLayout) {
    QTemporaryDir tmp;
    const QString t = tmp.path() + "/";
    const ProgramFolder::UserFolders user{t + "home/.local/share/Bukhton", t + "home/Документы"};
    makeFolder(t + "stick/bukhton/templates");
    makeFolder(t + "usr/bin");
    makeFolder(t + "usr/share/bukhton/templates");
    makeFolder(t + "opt/bukhton/templates");

    struct Case {
        const char* what;
        QString exeDir;
        bool installed;
        QString templates, files, update, db;
    };
    const QString data = t + "home/.local/share/Bukhton/";
    const QString books = t + "home/Документы/Бухтон/";
    std::vector<Case> cases = {
        {"portable: a writable folder with templates", t + "stick/bukhton", false,
         t + "stick/bukhton/templates/", t + "stick/bukhton/files/", t + "stick/bukhton/update/",
         t + "stick/bukhton/db/"},
        {"installed: /usr/bin without templates beside it", t + "usr/bin", true,
         t + "usr/share/bukhton/templates/", books, data + "update/", data + "db/"},
    };
    // Root may write anywhere: the read-only case is seen only by a plain user.
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(t + "opt/bukhton", QFile::ReadOwner | QFile::ExeOwner));
        cases.push_back({"installed: a read-only folder with its own templates", t + "opt/bukhton", true,
                         t + "opt/bukhton/templates/", books, data + "update/", data + "db/"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFolder f = ProgramFolder::forExecutable(c.exeDir, user);
        EXPECT_EQ(f.installed(), c.installed);
        EXPECT_EQ(f.templates(), c.templates);
        EXPECT_EQ(f.files(), c.files);
        EXPECT_EQ(f.update(), c.update);
        EXPECT_EQ(f.db(), c.db);
    }
    QFile::setPermissions(t + "opt/bukhton", kPrivate);
}

// The installed program run as main() runs it: the data file appears in the user's data folder, the
// workbook folder in the documents, both readable by the user alone, nothing beside the executable;
// the about window names the data folder.
TEST(ProgramFolder, AnInstalledProgramKeepsTheDataInTheUsersFolders) {
    QTemporaryDir tmp;
    const QString t = tmp.path() + "/";
    makeFolder(t + "usr/bin");
    const ProgramFolder::UserFolders user{t + "home/.local/share/Bukhton", t + "home/Documents"};
    const ProgramFolder folder = ProgramFolder::forExecutable(t + "usr/bin", user);
    ASSERT_TRUE(folder.installed());
    StartedProgram run(folder);

    EXPECT_TRUE(QFile::exists(t + "home/.local/share/Bukhton/db/bukhton.db"));
    EXPECT_TRUE(run.program->DM->connected());
    for (const QString& made :
         {t + "home/.local/share/Bukhton", t + "home/.local/share/Bukhton/db", t + "home/Documents/Бухтон"}) {
        EXPECT_TRUE(QFileInfo(made).isDir()) << made.toStdString();
        EXPECT_EQ(permissionsOf(made), kPrivate) << made.toStdString();
    }
    EXPECT_EQ(QDir(t + "usr/bin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(run.dataFolderShown(), t + "home/.local/share/Bukhton/db/");
}

// Run from its own folder the program keeps today's layout, and the about window names db/ there.
TEST(ProgramFolder, APortableProgramKeepsTheDataBesideItself) {
    QTemporaryDir tmp;
    const QString t = tmp.path() + "/";
    makeFolder(t + "app/templates");
    const ProgramFolder folder = ProgramFolder::forExecutable(t + "app", {t + "data", t + "docs"});
    ASSERT_FALSE(folder.installed());
    StartedProgram run(folder);
    EXPECT_TRUE(QFile::exists(t + "app/db/bukhton.db"));
    EXPECT_TRUE(QFileInfo(t + "app/files").isDir());
    EXPECT_FALSE(QFileInfo::exists(t + "data"));
    EXPECT_FALSE(QFileInfo::exists(t + "docs"));
    EXPECT_EQ(run.dataFolderShown(), t + "app/db/");
}
