#pragma once

#include <functional>

#include <QMainWindow>

#include "AppContext.h"
#include "Interfaces.h"
#include "ProgressJobRunner.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class RegisterView;
class NalogView;

// The main window: menu, status bar and the stacked pages (income and expenses, contributions,
// assets, trade fees), the commands of their toolbars and of the menu.
class TfMain : public QMainWindow, public IMainWindow {
    Q_OBJECT
public:
    TfMain(AppContext& ctx, Windows& w, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setActiveBookLabel() override;
    void acDohodExecute() override;
    void acAktivExecute() override;
    void acTorgSborExecute() override;
    void acBookOpenExecute() override;
    void acOrgOpenExecute() override;
    bool dohodVisible() const override;
    int idYEAR() const override { return idYEAR_; }
    void grDohodUpdate(const QString& filter) override;
    void showRecord(const QString& table, int id) override;

    // The start-up steps, run once the window is on the screen; public so tests can run them.
    void FormShow();
    // True once the start-up steps have run.
    bool startedUp() const { return startedUp_; }
    // "Бухтон | " and the organisation's name.
    void updateCaption();
    // Shows again what the file holds after its whole content was replaced: the active book, the
    // caption and the page on the screen.
    void dataReplaced();

    void acVznosExecute();
    void acNalogExecute();
    // The nearest tax payment still ahead, in the status bar; nothing when it cannot be known.
    void updateDeadlineLabel();
    void grAktivUpdate(const QString& filter);
    void grTorgUpdate(const QString& filter);
    void grVznosUpdate();

    void acAboutExecute();
    void acOptionsExecute();
    void acClientsOpenExecute();
    void acOperOpenExecute();
    void acOsnovOpenExecute();
    void acPrintBookDohodExecute();
    void acPrintBookRashodExecute();
    void acPrintBookESNExecute();
    void acPrintBookPSNExecute();
    void acPrintNalogExecute();

    void acNewDohodExecute(QObject* sender = nullptr);
    void acEditDohodExecute(QObject* sender = nullptr);
    void acCopyDohodExecute(QObject* sender = nullptr);
    void acDelDohodExecute();
    void acPrintDohodExecute();
    void acImportDohodExecute();
    void acNewAktivExecute(QObject* sender = nullptr);
    void acEditAktivExecute(QObject* sender = nullptr);
    void acCopyAktivExecute(QObject* sender = nullptr);
    void acDelAktivExecute();
    void acPrintAktivExecute();
    void acNewTorgExecute(QObject* sender = nullptr);
    void acEditTorgExecute(QObject* sender = nullptr);
    void acCopyTorgExecute(QObject* sender = nullptr);
    void acDelTorgExecute();
    void acPrintTorgExecute();
    void acNewVznosExecute(QObject* sender = nullptr);
    void acEditVznosExecute(QObject* sender = nullptr);
    void acCopyVznosExecute(QObject* sender = nullptr);
    void acDelVznosExecute();
    void acPrintVznosExecute();
    // "Рассчитать": the sole trader's own contributions for the book's year and when they are due.
    void acCalcVznosExecute();

    void filterDohodKeyUp(int key);
    void btClearFilterDohodClick();
    void filterDRChange();
    void grDohodSelectCell();
    void grDohodCellDblClick();
    void filterAktivKeyUp(int key);
    void btClearFilterAktivClick();
    void grAktivSelectCell();
    void grAktivCellDblClick();
    void filterTorgKeyUp(int key);
    void btClearFilterTorgClick();
    void grTorgSelectCell();
    void grTorgCellDblClick();

    void UpdateGridColWidth();
    void UpdateItogiColWidth();

    // The statement file chooser of the import; a test puts its own chooser here.
    std::function<QString()> chooseStatementFile;
    // Where the books, the printouts and the import run.
    ProgressJobRunner jobs{this};

    QLabel* lblActiveBook = nullptr;
    QLabel* lblDeadline = nullptr;
    QStackedWidget* ContentLayout = nullptr;
    RegisterView* DohodLayout = nullptr;
    RegisterView* VznosLayout = nullptr;
    NalogView* NalogLayout = nullptr;
    RegisterView* AktivLayout = nullptr;
    RegisterView* TorgLayout = nullptr;
    QTableView* grDohod = nullptr;
    QTableView* grDohodItog = nullptr;
    QTableView* grAktiv = nullptr;
    QTableView* grAktivItog = nullptr;
    QTableView* grTorg = nullptr;
    QTableView* grTorgItog = nullptr;
    QTableView* grVznos = nullptr;
    QTableView* grVznosItog = nullptr;
    QLineEdit* filterVznos = nullptr;
    QComboBox* filterDR = nullptr;
    QLineEdit* filterDohod = nullptr;
    QLineEdit* filterAktiv = nullptr;
    QLineEdit* filterTorg = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate();
    void FormClose();
    void buildIndexes();
    void offerUpdateWhenChecked();
    void buildMenu();
    void buildViews();
    void wireToolBars();
    QAction* command(const QString& name, const QString& caption, const std::function<void(QObject*)>& run);
    void showView(QWidget* page, const std::function<void()>& reload, QWidget* focus);
    QString defaultStatementFile();

    AppContext& ctx_;
    Windows& w_;
    int idYEAR_ = 0;
    bool shown_ = false;
    bool startedUp_ = false;
    QWidget* blankPage_ = nullptr;
};
