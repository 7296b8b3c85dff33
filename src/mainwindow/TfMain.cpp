#include "TfMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "BankExchange.h"
#include "DataM.h"
#include "DbError.h"
#include "DbSafety.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "Lookups.h"
#include "NalogView.h"
#include "PrivateFiles.h"
#include "RegisterModel.h"
#include "RegisterView.h"
#include "ReportFunctions.h"
#include "StringGridModel.h"
#include "TaxReport.h"

TfMain::TfMain(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    FormCreate();
}

void TfMain::link(const Links& links) {
    links_ = links;
    for (const RegisterPage& p : pages_) {
        p.view->setDataModule(links.dm);
        p.view->setCard(links.cards.value(p.view->desc().name));
    }
    NalogLayout->setDataModule(links.dm);
}

// Runs before the data module exists: builds the window and touches no data.
void TfMain::FormCreate() {
    setWindowTitle(QStringLiteral("Бухтон"));
    makePrivatePath(ctx_.folder.files());

    auto* label1 = new QLabel(QStringLiteral("   Активная книга: "), this);
    label1->setObjectName(QStringLiteral("Label1"));
    lblActiveBook = new QLabel(QStringLiteral("---"), this);
    lblActiveBook->setObjectName(QStringLiteral("lblActiveBook"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(label1);
    statusBar()->addWidget(lblActiveBook);
    lblDeadline = new QLabel(this);
    lblDeadline->setObjectName(QStringLiteral("lblDeadline"));
    statusBar()->addPermanentWidget(lblDeadline);

    buildViews();
    buildMenu();
    wireToolBars();
    // 739 by 524, unless the menu needs more room: every menu stays on the bar, none behind "»".
    resize(std::max(739, menuBar()->sizeHint().width()), 524);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    // No page is visible until the user picks one or a card shows its own after a save.
    ContentLayout->setCurrentWidget(blankPage_);

    chooseStatementFile = [this] { return defaultStatementFile(); };
}

void TfMain::buildViews() {
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("MainAreaLayout"));
    ContentLayout = new QStackedWidget(main);
    ContentLayout->setObjectName(QStringLiteral("ContentLayout"));
    auto* box = new QVBoxLayout(main);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(ContentLayout);
    setCentralWidget(main);

    blankPage_ = new QWidget(ContentLayout);
    ContentLayout->addWidget(blankPage_);
    // The register pages in the order of the menu; their views are named "DohodLayout" and so on.
    const struct {
        const RegisterDesc& desc;
        const char* command;
        const char* caption;
    } registers[] = {
        {dohodRegister(), "acDohod", "Доходы и расходы"},
        {vznosRegister(), "acVznos", "Страховые взносы"},
        {aktivRegister(), "acAktiv", "Средства и активы"},
        {torgRegister(), "acTorgSbor", "Торговые сборы"},
    };
    for (const auto& r : registers) {
        auto* view = new RegisterView(r.desc, ctx_, ContentLayout);
        ContentLayout->addWidget(view);
        pages_.push_back({QString::fromLatin1(r.command), QString::fromUtf8(r.caption), view});
    }
    NalogLayout = new NalogView(ctx_, ContentLayout);
    ContentLayout->addWidget(NalogLayout);
    // The income page's clear button comes alive when the page is first shown.
    page(dohodRegister().name)->view->setClearFilterEnabled(false);
}

QAction* TfMain::command(const QString& name, const QString& caption,
                         const std::function<void(QObject*)>& run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [a, run] { run(a); });
    return a;
}

void TfMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar1"));
    for (const RegisterPage& p : pages_)
        bar->addAction(command(p.command, p.caption, [this, v = p.view](QObject*) { showPage(v); }));
    bar->addAction(
        command(QStringLiteral("acNalog"), QStringLiteral("Налог"), [this](QObject*) { showNalog(); }));

    auto report = [this](void (*create)(ReportEnv&)) {
        return [this, create](QObject*) {
            ReportEnv env = reportEnv();
            create(env);
        };
    };
    QMenu* print = bar->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("miPrint"));
    // A book of the other object than the book's tax settings is printed only once the user agrees.
    auto usnBook = [this](TaxObject object) {
        return [this, object](QObject*) {
            if (!confirmBookObject(object)) return;
            ReportEnv env = reportEnv();
            CreateKudirUsn(env, object == TaxObject::IncomeLessExpenses);
        };
    };
    print->addAction(command(QStringLiteral("acPrintBookDohod"), QStringLiteral("Книга УСН Доходы"),
                             usnBook(TaxObject::Income)));
    print->addAction(command(QStringLiteral("acPrintBookRashod"),
                             QStringLiteral("Книга УСН Доходы - расходы"),
                             usnBook(TaxObject::IncomeLessExpenses)));
    print->addAction(command(QStringLiteral("acPrintBookESN"), QStringLiteral("Книга УСН ЕСХН"),
                             report([](ReportEnv& env) { CreateKudirEsn(env); })));
    print->addAction(command(QStringLiteral("acPrintBookPSN"), QStringLiteral("Книга УСН Патент"),
                             report([](ReportEnv& env) { CreateKudirPsn(env); })));
    print->addSeparator();
    print->addAction(command(QStringLiteral("acPrintNalog"), QStringLiteral("Расчет налога УСН"),
                             report([](ReportEnv& env) { CreateNalogUsn(env); })));

    auto list = [this](TSpravType mode) {
        return [this, mode](QObject*) { links_.lists->open(mode, this); };
    };
    QMenu* sprav = bar->addMenu(QStringLiteral("Справочники"));
    sprav->setObjectName(QStringLiteral("miSprav"));
    sprav->addAction(
        command(QStringLiteral("acClientsOpen"), QStringLiteral("Клиенты"), list(TSpravType::stClient)));
    sprav->addAction(
        command(QStringLiteral("acOperOpen"), QStringLiteral("Операции"), list(TSpravType::stOper)));
    sprav->addAction(
        command(QStringLiteral("acOsnovOpen"), QStringLiteral("Основания"), list(TSpravType::stOsnov)));
    sprav->addSeparator();
    sprav->addAction(
        command(QStringLiteral("acOrgOpen"), QStringLiteral("Организация"), [this](QObject*) { openOrg(); }));
    sprav->addSeparator();
    sprav->addAction(command(QStringLiteral("acBookOpen"), QStringLiteral("Выбор книги"),
                             [this](QObject*) { chooseBook(); }));

    QAction* options = command(QStringLiteral("acOptions"), QStringLiteral("Настройки"),
                               [this](QObject*) { links_.options->showModal(); });
    // The settings store nothing yet; the item is shown but cannot be chosen.
    options->setEnabled(false);
    bar->addAction(options);
    bar->addAction(command(QStringLiteral("acAbout"), QStringLiteral("О программе"),
                           [this](QObject*) { links_.about->showModal(); }));
}

void TfMain::wireToolBars() {
    const auto none = [](QObject*) {};
    // The same commands on every register's toolbar, named after the register: "acNewDohod", …
    for (const RegisterPage& p : pages_) {
        RegisterView* v = p.view;
        const QString n = v->desc().name;
        auto bind = [this, v, &n](RegisterView::Tool tool, const char* role,
                                  const std::function<void(QObject*)>& run) {
            QAction* a = command(QStringLiteral("ac") + QLatin1String(role) + n, QString(), run);
            v->bindTool(tool, a);
            return a;
        };
        using Tool = RegisterView::Tool;
        bind(Tool::New, "New", [v](QObject* s) { v->newRecord(s); });
        bind(Tool::Edit, "Edit", [v](QObject* s) { v->editRecord(s); });
        bind(Tool::Del, "Del", [this, v](QObject*) {
            v->deleteRecord();
            updateDeadlineLabel();
        });
        bind(Tool::Copy, "Copy", [v](QObject* s) { v->copyRecord(s); });
        bind(Tool::Print, "Print", [this, v](QObject*) { printRegister(*v); });
        if (v->desc().typeFilter) bind(Tool::Import, "Import", [this](QObject*) { importStatement(); });
        bind(Tool::Filter, "Filter", none)->setVisible(false);
        if (&v->desc() == &vznosRegister()) {
            bind(Tool::Calc, "Calc", [this](QObject*) { calcContributions(); });
            v->offerCalc(QStringLiteral("Рассчитать"),
                         QStringLiteral("Рассчитать взносы ИП за год книги и сроки их уплаты"));
        } else {
            bind(Tool::Calc, "Calc", none)->setVisible(false);
        }
        connect(v, &RegisterView::cellDoubleClicked, this, [this, v] { v->editRecord(this); });
        connect(v, &RegisterView::columnsResized, this, [this] { UpdateItogiColWidth(); });
    }

    QAction* printNalog = command(QStringLiteral("acPrintNalogPage"), QString(), [this](QObject*) {
        ReportEnv env = reportEnv();
        CreateNalogUsn(env);
    });
    NalogLayout->bindPrint(printNalog);
    connect(NalogLayout, &NalogView::settingsRequested, this, [this] {
        if (idYEAR_ > 0) links_.bookCard->openRowOnPage(idYEAR_, QStringLiteral("Налог"));
        showNalog();
    });
}

void TfMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // The window reaches the screen after this event: the questions of the start-up come once
        // it is there, not on an empty screen before it.
        QTimer::singleShot(0, this, &TfMain::FormShow);
    }
}

void TfMain::FormShow() {
    TDM& dm = *links_.dm;
    dm.disconnect();
    const QString file = ctx_.folder.db() + QStringLiteral("bukhton.db");
    try {
        if (!QFile::exists(file)) dm.createDB(ctx_.folder.db(), QStringLiteral("bukhton.db"));
        dm.connect(file, false);
        dm.CreateFunc();
        // A file of an older version gets the indexes it lacks here, over the shown window: on a
        // large register that takes seconds.
        if (dm.indexesMissing()) buildIndexes();
    } catch (const std::exception& e) {
        dm.disconnect();
        ctx_.dialogs->showMessage(unavailableMessage(file, e));
        chooseBook();
    }
    idYEAR_ = askActiveYearID(dm, *ctx_.dialogs, [this] { chooseBook(); });
    UpdateGridColWidth();
    // Asks for the organisation when there is none; the card saved then gives the caption its name.
    askOrgName(dm, *ctx_.dialogs, [this] { openOrg(); });
    updateCaption();
    // "Все" is chosen without loading the income register: it loads when its page is shown.
    page(dohodRegister().name)->view->showAllTypesQuietly();
    offerUpdateWhenChecked();
    setActiveBookLabel();
    startedUp_ = true;
}

// The indexes are built as a long job: cancelled, or failed, the program works without them, only
// slower, and the next start builds them again.
void TfMain::buildIndexes() {
    TDM& dm = *links_.dm;
    try {
        jobs.run(QStringLiteral("Подготовка базы данных"),
                 [&](JobProgress& progress) { dm.buildIndexes([&] { return !progress.cancelled(); }); });
    } catch (const std::exception&) {
    }
}

void TfMain::updateCaption() {
    setWindowTitle(QStringLiteral("Бухтон | ") + links_.dm->orgName().value_or(QString()));
}

void TfMain::dataReplaced() {
    // Quietly: the user is in the middle of the restore, a missing book shows as "???".
    idYEAR_ = links_.dm->activeYearId().value_or(0);
    updateCaption();
    setActiveBookLabel();
    for (const RegisterPage& p : pages_)
        if (ContentLayout->currentWidget() == p.view) showPage(p.view);
}

// The version check answers whenever the network lets it, within its limit; the update window then
// comes over the main window, once no other modal window is open.
void TfMain::offerUpdateWhenChecked() {
    IUpdateWindow* update = links_.update;
    if (!update) return;
    update->whenChecked([this, update] {
        // Opened from the about window meanwhile, the window already shows the answer.
        if (!update->needUpdate() || update->widget()->isVisible()) return;
        auto* wait = new QTimer(this);
        wait->setInterval(50);
        connect(wait, &QTimer::timeout, this, [update, wait] {
            if (QApplication::activeModalWidget()) return;
            wait->stop();
            wait->deleteLater();
            try {
                update->showModal();
            } catch (...) {
            }
        });
        wait->start();
    });
}

void TfMain::setActiveBookLabel() {
    lblActiveBook->setText(links_.dm->getActiveYearName());
    updateDeadlineLabel();
}

void TfMain::updateDeadlineLabel() {
    QString text;
    if (links_.dm->connected()) {
        try {
            text = nearestDeadlineText(calculateBookTax(*links_.dm), ctx_.currentDate());
        } catch (const std::exception&) {
            // No active book yet, or a file without its tables: there is no deadline to show.
        }
    }
    lblDeadline->setText(text);
}

void TfMain::closeEvent(QCloseEvent* e) {
    links_.dm->FreeFunc();
    links_.dm->disconnect();
    QMainWindow::closeEvent(e);
}

void TfMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    UpdateGridColWidth();
}

// --- pages ------------------------------------------------------------------------------------------

void TfMain::showView(QWidget* page, const std::function<void()>& reload) {
    if (ContentLayout->currentWidget() != page) ContentLayout->setCurrentWidget(blankPage_);
    reload();
    if (auto* view = qobject_cast<RegisterView*>(page)) view->fitToContent();
    ContentLayout->setCurrentWidget(page);
}

void TfMain::showPage(RegisterView* view) {
    showView(view, [view] { view->update(QString()); });
    view->focusFilter();
    // The income page's clear button waits for the page's first show.
    view->setClearFilterEnabled(true);
}

const TfMain::RegisterPage* TfMain::page(const QString& name) const {
    for (const RegisterPage& p : pages_)
        if (p.view->desc().name == name) return &p;
    return nullptr;
}

bool TfMain::registerShown(const QString& name) const {
    const RegisterPage* p = page(name);
    return p && ContentLayout->currentWidget() == p->view;
}

void TfMain::showRegister(const QString& name) {
    if (const RegisterPage* p = page(name)) showPage(p->view);
}

void TfMain::showRecord(const QString& name, int id) {
    if (const RegisterPage* p = page(name)) {
        RegisterView* view = p->view;
        showView(view, [view, id] { view->showSaved(id); });
        // The next key acts on the saved record, not in the filter.
        view->focusGrid();
        view->setClearFilterEnabled(true);
    }
    // A saved record may change what is due: the status bar's payment is counted again.
    updateDeadlineLabel();
}

void TfMain::showNalog() {
    showView(NalogLayout, [this] { NalogLayout->update(); });
    lblDeadline->setText(NalogLayout->nearestDeadline());
}

// --- commands ---------------------------------------------------------------------------------------

void TfMain::chooseBook() {
    links_.lists->open(TSpravType::stBook, this);
}

void TfMain::openOrg() {
    links_.org->showModal();
}

ReportEnv TfMain::reportEnv() {
    return ReportEnv{*links_.dm, *ctx_.dialogs, *ctx_.shell, ctx_.folder, [this] { openOrg(); }, &jobs};
}

void TfMain::printRegister(const RegisterView& view) {
    ReportEnv env = reportEnv();
    CreateXLSXlist(env, *view.gridModel, *view.itogModel, view.desc().listKind);
}

void TfMain::calcContributions() {
    TDM& dm = *links_.dm;
    if (!dm.connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    try {
        const BookTax tax = calculateBookTax(dm);
        if (tax.figures.company) {
            ctx_.dialogs->showMessage(QStringLiteral(
                "Фиксированные взносы и 1 % с доходов платит за себя индивидуальный предприниматель; "
                "в организации рассчитывать нечего."));
            return;
        }
        // The 1 % is counted from the income or the income less the expenses: the object decides.
        if (!tax.settingsSaved) {
            ctx_.dialogs->showMessage(missingSettingsText(tax.figures.year));
            return;
        }
        const auto proposal = proposeBookContributions(tax.figures, tax.settings);
        if (!proposal) {
            ctx_.dialogs->showMessage(
                QStringLiteral("Размеры взносов на %1 год программе не известны.").arg(tax.figures.year));
            return;
        }
        ctx_.dialogs->showMessage(contributionProposalText(tax.figures, *proposal));
    } catch (const std::exception& e) {
        ctx_.dialogs->showMessage(QStringLiteral("Ошибка БД [acCalcVznosExecute]\r\n") + errorText(e));
    }
}

QString TfMain::defaultStatementFile() {
    const std::unique_ptr<QFileDialog> dialog = statementFileDialog(this);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

void TfMain::importStatement() {
    const QString file = chooseStatementFile ? chooseStatementFile() : QString();
    if (file.isEmpty()) return;
    // A pipe or a device would hold the window before the file is even read.
    if (const QString refusal = notAStatementFile(file); !refusal.isEmpty()) {
        ctx_.dialogs->showMessage(refusal);
        return;
    }
    // Imported rows must not land in a damaged file, and a wrong import must be undoable.
    if (!checkBeforeWork(*links_.dm, ctx_.folder.db(), true)) return;
    RegisterView* dohod = page(dohodRegister().name)->view;
    const auto summary = BankExchange(
        file, *links_.dm, idYEAR_, [dohod] { dohod->update(QString()); }, *ctx_.dialogs, &jobs);
    updateDeadlineLabel();
    if (!summary) return;
    ctx_.dialogs->showMessage(summary->text());
    dohod->markRecords(summary->loaded);
}

bool TfMain::confirmBookObject(TaxObject object) {
    std::optional<TaxSettings> saved;
    try {
        if (links_.dm->connected() && idYEAR_ > 0) saved = links_.dm->taxSettings(idYEAR_);
    } catch (const std::exception&) {
        // The book itself says what is wrong with the file.
    }
    if (!saved || saved->object == object) return true;
    return ctx_.dialogs->confirm(otherObjectBookText(saved->object, object));
}

void TfMain::UpdateGridColWidth() {
    // Before the views exist (a resize while the window is being built) there is nothing to fit.
    if (pages_.empty()) return;
    for (const RegisterPage& p : pages_)
        p.view->fitColumns();
    UpdateItogiColWidth();
}

void TfMain::UpdateItogiColWidth() {
    for (const RegisterPage& p : pages_)
        p.view->copyColumnWidths();
}
