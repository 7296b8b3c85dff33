#include <QApplication>
#include <QDir>
#include <QLocale>

#include "DbError.h"
#include "DbSafety.h"
#include "DesktopShell.h"
#include "MessageDialogs.h"
#include "Program.h"
#include "TfMain.h"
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
    preferRussianDates();
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bukhton"));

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
    ctx.folder = ProgramFolder(QDir(QApplication::applicationDirPath()).absolutePath());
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
