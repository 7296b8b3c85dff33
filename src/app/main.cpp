#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>

#include "DbError.h"
#include "DbSafety.h"
#include "DesktopShell.h"
#include "Functions.h"
#include "MessageDialogs.h"
#include "Program.h"
#include "TfMain.h"
#include "ToolIcons.h"
#include "Translations.h"

namespace {

MessageDialogs* gDialogs = nullptr;

// Errors that no window caught end here: the user sees their text and the program goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            if (gDialogs) gDialogs->showMessage(errorText(e));
        } catch (...) {
            if (gDialogs) gDialogs->showMessage(QStringLiteral("Неизвестная ошибка"));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", "Бухтон", qPrintable(getAppVersion()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s\n", "Использование: bukhton [--version | --help]\n"
                                "Учёт доходов и расходов и Книга учета доходов и расходов (КУДиР).");
            return 0;
        }
    }
    preferRussianDates();
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bukhton"));
    QApplication::setApplicationVersion(getAppVersion());
    // The desktop matches the windows to the menu entry by this name; the icon is the program's own.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.bukhton.Bukhton"));
    QApplication::setWindowIcon(programIcon());

    // The program speaks Russian; a system without a locale of its own gets the Russian one.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        locale = QLocale(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(locale);
    installRussianTranslations(app);

    MessageDialogs dialogs;
    gDialogs = &dialogs;
    DesktopShell shell;
    AppContext ctx;
    ctx.folder =
        ProgramFolder::forExecutable(QApplication::applicationDirPath(), ProgramFolder::systemUserFolders());
    ctx.folder.createFolders();
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.updateBaseUrl = QStringLiteral(BUKHTON_UPDATE_URL);
    ctx.updateTimeoutMs = BUKHTON_UPDATE_TIMEOUT_MS;

    // Before any window: a second copy on the same folder, a damaged or outdated file.
    StartupChecks checks(ctx.folder.db(), dialogs);
    if (!checks.run()) return 1;

    Program program(ctx);
    program.fMain->show();
    return app.exec();
}
