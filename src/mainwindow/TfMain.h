#pragma once

#include <functional>
#include <vector>

#include <QHash>
#include <QMainWindow>

#include "AppContext.h"
#include "Interfaces.h"
#include "ProgressJobRunner.h"
#include "TaxSettings.h"

class QAction;
class QLabel;
class QStackedWidget;
class RegisterView;
class NalogView;
class TDM;
struct ReportEnv;

// The main window: menu, status bar and the stacked pages (income and expenses, contributions,
// assets, trade fees, tax), the commands of their toolbars and of the menu. Each register page's
// commands come from one table: its menu command shows it, its toolbar commands ("acNewDohod",
// "acEditAktiv", …) act on its view.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // What the main window uses of the others; handed over by Program once every window exists.
    struct Links {
        TDM* dm = nullptr;
        ISpravList* lists = nullptr;
        IRowCard* bookCard = nullptr;
        IModalWindow* org = nullptr;
        IModalWindow* about = nullptr;
        IModalWindow* options = nullptr;
        IUpdateWindow* update = nullptr;
        // The card of each register, by the register's name ("Dohod", "Aktiv", "Torg", "Vznos").
        QHash<QString, IRecordCard*> cards;
    };

    explicit TfMain(AppContext& ctx, QWidget* parent = nullptr);
    void link(const Links& links);

    // The start-up steps, run once the window is on the screen; public so tests can run them.
    void FormShow();
    // True once the start-up steps have run.
    bool startedUp() const { return startedUp_; }
    // "Бухтон | " and the organisation's name.
    void updateCaption();
    // Shows again what the file holds after its whole content was replaced: the active book, the
    // caption and the page on the screen.
    void dataReplaced();
    // The active book's name in the status bar, with the nearest tax payment.
    void setActiveBookLabel();
    int idYEAR() const { return idYEAR_; }

    // The book choice ("Выбор книги") and the organisation card, which the start-up and the
    // books also ask for.
    void chooseBook();
    void openOrg();

    // Whether the register named `name` ("Dohod", …) is the page on the screen.
    bool registerShown(const QString& name) const;
    // Shows that register reloaded, as its menu command does.
    void showRegister(const QString& name);
    // Shows the register reloaded with the record `id` as its current row.
    void showRecord(const QString& name, int id);

    // The statement file chooser of the import; a test puts its own chooser here.
    std::function<QString()> chooseStatementFile;
    // Where the books, the printouts and the import run.
    ProgressJobRunner jobs{this};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // One register page: the command that shows it and its view.
    struct RegisterPage {
        QString command;
        QString caption;
        RegisterView* view;
    };

    void FormCreate();
    void buildIndexes();
    void offerUpdateWhenChecked();
    void buildMenu();
    void buildViews();
    void wireToolBars();
    QAction* command(const QString& name, const QString& caption, const std::function<void(QObject*)>& run);
    void showView(QWidget* page, const std::function<void()>& reload);
    void showPage(RegisterView* view);
    const RegisterPage* page(const QString& name) const;
    void showNalog();
    void updateDeadlineLabel();
    void calcContributions();
    bool confirmBookObject(TaxObject object);
    ReportEnv reportEnv();
    void printRegister(const RegisterView& view);
    void importStatement();
    QString defaultStatementFile();
    void UpdateGridColWidth();
    void UpdateItogiColWidth();

    AppContext& ctx_;
    Links links_;
    int idYEAR_ = 0;
    bool shown_ = false;
    bool startedUp_ = false;

    QLabel* lblActiveBook = nullptr;
    QLabel* lblDeadline = nullptr;
    QStackedWidget* ContentLayout = nullptr;
    QWidget* blankPage_ = nullptr;
    NalogView* NalogLayout = nullptr;
    // In the order of the menu.
    std::vector<RegisterPage> pages_;
};
