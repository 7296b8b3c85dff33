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
#include "RegisterModel.h"
#include "RegisterView.h"
#include "ReportFunctions.h"
#include "StringGridModel.h"
#include "TaxReport.h"

TfMain::TfMain(AppContext& ctx, Windows& w, QWidget* parent) : QMainWindow(parent), ctx_(ctx), w_(w) {
    FormCreate();
}

// Runs before the data module exists: builds the window and touches no data.
void TfMain::FormCreate() {
    setWindowTitle(QStringLiteral("Бухтон"));
    QDir().mkpath(ctx_.folder.files());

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

    // The hints are written once on the income toolbar; the other two show the same ones.
    const QString hints[] = {QStringLiteral("Создать запись"), QStringLiteral("Редактировать запись"),
                             QStringLiteral("Удалить запись"),
                             QStringLiteral("Скопировать запись и создать новую"),
                             QStringLiteral("Печать таблицы")};
    QToolButton* dohodButtons[] = {DohodLayout->btNew, DohodLayout->btEdit, DohodLayout->btDel,
                                   DohodLayout->btCopy, DohodLayout->btPrint};
    for (int i = 0; i < 5; ++i)
        dohodButtons[i]->setToolTip(hints[i]);
    DohodLayout->btImport->setToolTip(QStringLiteral("Импорт банковской выписки"));
    for (RegisterView* v : {AktivLayout, TorgLayout, VznosLayout}) {
        v->btNew->setToolTip(DohodLayout->btNew->toolTip());
        v->btEdit->setToolTip(DohodLayout->btEdit->toolTip());
        v->btDel->setToolTip(DohodLayout->btDel->toolTip());
        v->btCopy->setToolTip(DohodLayout->btCopy->toolTip());
        v->btPrint->setToolTip(DohodLayout->btPrint->toolTip());
        v->btFilter->setToolTip(DohodLayout->btFilter->toolTip());
        v->btCalc->setToolTip(DohodLayout->btCalc->toolTip());
    }
    VznosLayout->btCalc->setToolTip(QStringLiteral("Рассчитать взносы ИП за год книги и сроки их уплаты"));
    VznosLayout->btCalc->setText(QStringLiteral("Рассчитать"));

    for (RegisterView* v : {DohodLayout, AktivLayout, TorgLayout, VznosLayout})
        v->itog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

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
    DohodLayout = new RegisterView(dohodRegister(), ctx_, w_, ContentLayout);
    VznosLayout = new RegisterView(vznosRegister(), ctx_, w_, ContentLayout);
    AktivLayout = new RegisterView(aktivRegister(), ctx_, w_, ContentLayout);
    TorgLayout = new RegisterView(torgRegister(), ctx_, w_, ContentLayout);
    NalogLayout = new NalogView(ctx_, w_, ContentLayout);
    for (QWidget* page : {blankPage_, static_cast<QWidget*>(DohodLayout), static_cast<QWidget*>(VznosLayout),
                          static_cast<QWidget*>(AktivLayout), static_cast<QWidget*>(TorgLayout),
                          static_cast<QWidget*>(NalogLayout)})
        ContentLayout->addWidget(page);

    DohodLayout->card = [this] { return w_.dohod; };
    AktivLayout->card = [this] { return w_.aktiv; };
    TorgLayout->card = [this] { return w_.torg; };
    VznosLayout->card = [this] { return w_.vznos; };

    grDohod = DohodLayout->grid;
    grDohodItog = DohodLayout->itog;
    grAktiv = AktivLayout->grid;
    grAktivItog = AktivLayout->itog;
    grTorg = TorgLayout->grid;
    grTorgItog = TorgLayout->itog;
    grVznos = VznosLayout->grid;
    grVznosItog = VznosLayout->itog;
    filterVznos = VznosLayout->filter;
    filterDR = DohodLayout->filterDR;
    filterDohod = DohodLayout->filter;
    filterAktiv = AktivLayout->filter;
    filterTorg = TorgLayout->filter;
    // The income page's clear button comes alive when the page is first shown.
    DohodLayout->btClearFilter->setEnabled(false);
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
    bar->addAction(command(QStringLiteral("acDohod"), QStringLiteral("Доходы и расходы"),
                           [this](QObject*) { acDohodExecute(); }));
    QAction* vznos = command(QStringLiteral("acVznos"), QStringLiteral("Страховые взносы"),
                             [this](QObject*) { acVznosExecute(); });
    bar->addAction(vznos);
    bar->addAction(command(QStringLiteral("acAktiv"), QStringLiteral("Средства и активы"),
                           [this](QObject*) { acAktivExecute(); }));
    bar->addAction(command(QStringLiteral("acTorgSbor"), QStringLiteral("Торговые сборы"),
                           [this](QObject*) { acTorgSborExecute(); }));
    bar->addAction(
        command(QStringLiteral("acNalog"), QStringLiteral("Налог"), [this](QObject*) { acNalogExecute(); }));

    QMenu* print = bar->addMenu(QStringLiteral("Печать"));
    print->setObjectName(QStringLiteral("miPrint"));
    print->addAction(command(QStringLiteral("acPrintBookDohod"), QStringLiteral("Книга УСН Доходы"),
                             [this](QObject*) { acPrintBookDohodExecute(); }));
    print->addAction(command(QStringLiteral("acPrintBookRashod"),
                             QStringLiteral("Книга УСН Доходы - расходы"),
                             [this](QObject*) { acPrintBookRashodExecute(); }));
    print->addAction(command(QStringLiteral("acPrintBookESN"), QStringLiteral("Книга УСН ЕСХН"),
                             [this](QObject*) { acPrintBookESNExecute(); }));
    print->addAction(command(QStringLiteral("acPrintBookPSN"), QStringLiteral("Книга УСН Патент"),
                             [this](QObject*) { acPrintBookPSNExecute(); }));
    print->addSeparator();
    print->addAction(command(QStringLiteral("acPrintNalog"), QStringLiteral("Расчет налога УСН"),
                             [this](QObject*) { acPrintNalogExecute(); }));

    QMenu* sprav = bar->addMenu(QStringLiteral("Справочники"));
    sprav->setObjectName(QStringLiteral("miSprav"));
    sprav->addAction(command(QStringLiteral("acClientsOpen"), QStringLiteral("Клиенты"),
                             [this](QObject*) { acClientsOpenExecute(); }));
    sprav->addAction(command(QStringLiteral("acOperOpen"), QStringLiteral("Операции"),
                             [this](QObject*) { acOperOpenExecute(); }));
    sprav->addAction(command(QStringLiteral("acOsnovOpen"), QStringLiteral("Основания"),
                             [this](QObject*) { acOsnovOpenExecute(); }));
    sprav->addSeparator();
    sprav->addAction(command(QStringLiteral("acOrgOpen"), QStringLiteral("Организация"),
                             [this](QObject*) { acOrgOpenExecute(); }));
    sprav->addSeparator();
    sprav->addAction(command(QStringLiteral("acBookOpen"), QStringLiteral("Выбор книги"),
                             [this](QObject*) { acBookOpenExecute(); }));

    QAction* options = command(QStringLiteral("acOptions"), QStringLiteral("Настройки"),
                               [this](QObject*) { acOptionsExecute(); });
    // The settings store nothing yet; the item is shown but cannot be chosen.
    options->setEnabled(false);
    bar->addAction(options);
    bar->addAction(command(QStringLiteral("acAbout"), QStringLiteral("О программе"),
                           [this](QObject*) { acAboutExecute(); }));
}

void TfMain::wireToolBars() {
    auto bind = [this](QToolButton* button, const QString& name, const std::function<void(QObject*)>& run) {
        QAction* a = command(name, QString(), run);
        connect(button, &QToolButton::clicked, a, &QAction::trigger);
        return a;
    };
    RegisterView* d = DohodLayout;
    bind(d->btNew, QStringLiteral("acNewDohod"), [this](QObject* s) { acNewDohodExecute(s); });
    bind(d->btEdit, QStringLiteral("acEditDohod"), [this](QObject* s) { acEditDohodExecute(s); });
    bind(d->btDel, QStringLiteral("acDelDohod"), [this](QObject*) { acDelDohodExecute(); });
    bind(d->btCopy, QStringLiteral("acCopyDohod"), [this](QObject* s) { acCopyDohodExecute(s); });
    bind(d->btPrint, QStringLiteral("acPrintDohod"), [this](QObject*) { acPrintDohodExecute(); });
    bind(d->btImport, QStringLiteral("acImportDohod"), [this](QObject*) { acImportDohodExecute(); });
    bind(d->btFilter, QStringLiteral("acFilterDohod"), [](QObject*) {})->setVisible(false);
    bind(d->btCalc, QStringLiteral("acCalcDohod"), [](QObject*) {})->setVisible(false);

    RegisterView* v = VznosLayout;
    bind(v->btNew, QStringLiteral("acNewVznos"), [this](QObject* s) { acNewVznosExecute(s); });
    bind(v->btEdit, QStringLiteral("acEditVznos"), [this](QObject* s) { acEditVznosExecute(s); });
    bind(v->btDel, QStringLiteral("acDelVznos"), [this](QObject*) { acDelVznosExecute(); });
    bind(v->btCopy, QStringLiteral("acCopyVznos"), [this](QObject* s) { acCopyVznosExecute(s); });
    bind(v->btPrint, QStringLiteral("acPrintVznos"), [this](QObject*) { acPrintVznosExecute(); });
    bind(v->btFilter, QStringLiteral("acFilterVznos"), [](QObject*) {})->setVisible(false);
    bind(v->btCalc, QStringLiteral("acCalcVznos"), [this](QObject*) { acCalcVznosExecute(); });
    v->btCalc->show();

    bind(NalogLayout->btPrintNalog, QStringLiteral("acPrintNalogPage"),
         [this](QObject*) { acPrintNalogExecute(); });
    connect(NalogLayout->btSettingsNalog, &QToolButton::clicked, this, [this] {
        if (idYEAR_ > 0) w_.book->openRow(idYEAR_);
        acNalogExecute();
    });

    RegisterView* a = AktivLayout;
    bind(a->btNew, QStringLiteral("acNewAktiv"), [this](QObject* s) { acNewAktivExecute(s); });
    bind(a->btEdit, QStringLiteral("acEditAktiv"), [this](QObject* s) { acEditAktivExecute(s); });
    bind(a->btDel, QStringLiteral("acDelAktiv"), [this](QObject*) { acDelAktivExecute(); });
    bind(a->btCopy, QStringLiteral("acCopyAktiv"), [this](QObject* s) { acCopyAktivExecute(s); });
    bind(a->btPrint, QStringLiteral("acPrintAktiv"), [this](QObject*) { acPrintAktivExecute(); });
    bind(a->btFilter, QStringLiteral("acFilterAktiv"), [](QObject*) {})->setVisible(false);
    bind(a->btCalc, QStringLiteral("acCalcAktiv"), [](QObject*) {})->setVisible(false);

    RegisterView* t = TorgLayout;
    bind(t->btNew, QStringLiteral("acNewTorg"), [this](QObject* s) { acNewTorgExecute(s); });
    bind(t->btEdit, QStringLiteral("acEditTorg"), [this](QObject* s) { acEditTorgExecute(s); });
    bind(t->btDel, QStringLiteral("acDelTorg"), [this](QObject*) { acDelTorgExecute(); });
    bind(t->btCopy, QStringLiteral("acCopyTorg"), [this](QObject* s) { acCopyTorgExecute(s); });
    bind(t->btPrint, QStringLiteral("acPrintTorg"), [this](QObject*) { acPrintTorgExecute(); });
    bind(t->btFilter, QStringLiteral("acFilterTorg"), [](QObject*) {})->setVisible(false);
    bind(t->btCalc, QStringLiteral("acCalcTorg"), [](QObject*) {})->setVisible(false);

    connect(d, &RegisterView::cellDoubleClicked, this, [this] { grDohodCellDblClick(); });
    connect(a, &RegisterView::cellDoubleClicked, this, [this] { grAktivCellDblClick(); });
    connect(t, &RegisterView::cellDoubleClicked, this, [this] { grTorgCellDblClick(); });
    connect(v, &RegisterView::cellDoubleClicked, this, [this] { acEditVznosExecute(this); });
    for (RegisterView* view : {d, a, t, v})
        connect(view, &RegisterView::columnsResized, this, [this] { UpdateItogiColWidth(); });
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
    TDM& dm = *w_.dm;
    dm.disconnect();
    const QString file = ctx_.folder.db() + QStringLiteral("bukhton.db");
    try {
        if (!QFile::exists(file)) dm.createDB(ctx_.folder.db(), QStringLiteral("bukhton.db"));
        dm.connect(file, false);
        dm.CreateFunc();
        // A file of an older version gets the indexes it lacks here, over the shown window: on a
        // large register that takes seconds.
        if (dm.indexesMissing()) buildIndexes();
    } catch (const std::exception&) {
        dm.disconnect();
        ctx_.dialogs->showMessage(
            QStringLiteral("База данных не доступна.\r\nУкажите путь к ней в настройках."));
        acBookOpenExecute();
    }
    idYEAR_ = askActiveYearID(dm, *ctx_.dialogs, [this] { acBookOpenExecute(); });
    UpdateGridColWidth();
    // Asks for the organisation when there is none; the card saved then gives the caption its name.
    askOrgName(dm, *ctx_.dialogs, [this] { acOrgOpenExecute(); });
    updateCaption();
    // "Все" is chosen without loading the income register: it loads when its page is shown.
    {
        const QSignalBlocker quiet(filterDR);
        filterDR->setCurrentIndex(0);
    }
    offerUpdateWhenChecked();
    setActiveBookLabel();
    startedUp_ = true;
}

// The indexes are built as a long job: cancelled, or failed, the program works without them, only
// slower, and the next start builds them again.
void TfMain::buildIndexes() {
    TDM& dm = *w_.dm;
    try {
        jobs.run(QStringLiteral("Подготовка базы данных"),
                 [&](JobProgress& progress) { dm.buildIndexes([&] { return !progress.cancelled(); }); });
    } catch (const std::exception&) {
    }
}

void TfMain::updateCaption() {
    setWindowTitle(QStringLiteral("Бухтон | ") + w_.dm->orgName().value_or(QString()));
}

void TfMain::dataReplaced() {
    // Quietly: the user is in the middle of the restore, a missing book shows as "???".
    idYEAR_ = w_.dm->activeYearId().value_or(0);
    updateCaption();
    setActiveBookLabel();
    QWidget* page = ContentLayout->currentWidget();
    if (page == DohodLayout)
        acDohodExecute();
    else if (page == AktivLayout)
        acAktivExecute();
    else if (page == TorgLayout)
        acTorgSborExecute();
    else if (page == VznosLayout)
        acVznosExecute();
}

// The version check answers whenever the network lets it, within its limit; the update window then
// comes over the main window, once no other modal window is open.
void TfMain::offerUpdateWhenChecked() {
    if (!w_.update) return;
    w_.update->whenChecked([this] {
        // Opened from the about window meanwhile, the window already shows the answer.
        if (!w_.update->needUpdate() || w_.update->widget()->isVisible()) return;
        auto* wait = new QTimer(this);
        wait->setInterval(50);
        connect(wait, &QTimer::timeout, this, [this, wait] {
            if (QApplication::activeModalWidget()) return;
            wait->stop();
            wait->deleteLater();
            try {
                w_.update->showModal();
            } catch (...) {
            }
        });
        wait->start();
    });
}

void TfMain::setActiveBookLabel() {
    lblActiveBook->setText(w_.dm->getActiveYearName());
    updateDeadlineLabel();
}

void TfMain::updateDeadlineLabel() {
    QString text;
    if (w_.dm->connected()) {
        try {
            text = nearestDeadlineText(calculateBookTax(*w_.dm), ctx_.currentDate());
        } catch (const std::exception&) {
            // No active book yet, or a file without its tables: there is no deadline to show.
        }
    }
    lblDeadline->setText(text);
}

void TfMain::closeEvent(QCloseEvent* e) {
    FormClose();
    QMainWindow::closeEvent(e);
}

void TfMain::FormClose() {
    w_.dm->FreeFunc();
    w_.dm->disconnect();
}

void TfMain::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    UpdateGridColWidth();
}

// --- pages ------------------------------------------------------------------------------------------

void TfMain::showView(QWidget* page, const std::function<void()>& reload, QWidget* focus) {
    if (ContentLayout->currentWidget() != page) ContentLayout->setCurrentWidget(blankPage_);
    reload();
    if (auto* view = qobject_cast<RegisterView*>(page)) view->fitToContent();
    ContentLayout->setCurrentWidget(page);
    if (focus) focus->setFocus();
}

bool TfMain::dohodVisible() const {
    return ContentLayout->currentWidget() == DohodLayout;
}

void TfMain::acDohodExecute() {
    showView(
        DohodLayout, [this] { grDohodUpdate(QString()); }, filterDohod);
    DohodLayout->btClearFilter->setEnabled(true);
}

void TfMain::acAktivExecute() {
    showView(
        AktivLayout, [this] { grAktivUpdate(QString()); }, filterAktiv);
}

void TfMain::acTorgSborExecute() {
    showView(
        TorgLayout, [this] { grTorgUpdate(QString()); }, filterTorg);
}

void TfMain::acVznosExecute() {
    showView(
        VznosLayout, [this] { grVznosUpdate(); }, filterVznos);
}

void TfMain::acNalogExecute() {
    showView(
        NalogLayout, [this] { NalogLayout->update(); }, nullptr);
    lblDeadline->setText(NalogLayout->nearestDeadline());
}

void TfMain::showRecord(const QString& table, int id) {
    const std::pair<RegisterView*, void (TfMain::*)()> pages[] = {
        {DohodLayout, &TfMain::acDohodExecute},
        {AktivLayout, &TfMain::acAktivExecute},
        {TorgLayout, &TfMain::acTorgSborExecute},
        {VznosLayout, &TfMain::acVznosExecute},
    };
    for (const auto& [view, show] : pages)
        if (view->desc().table == table) {
            view->keepRecord(id);
            (this->*show)();
        }
}

void TfMain::grDohodUpdate(const QString& filter) {
    DohodLayout->update(filter);
}
void TfMain::grAktivUpdate(const QString& filter) {
    AktivLayout->update(filter);
}
void TfMain::grTorgUpdate(const QString& filter) {
    TorgLayout->update(filter);
}
void TfMain::grVznosUpdate() {
    VznosLayout->update(QString());
}

// --- menu commands ----------------------------------------------------------------------------------

void TfMain::acBookOpenExecute() {
    w_.sprav->open(TSpravType::stBook, this);
}
void TfMain::acClientsOpenExecute() {
    w_.sprav->open(TSpravType::stClient, this);
}
void TfMain::acOperOpenExecute() {
    w_.sprav->open(TSpravType::stOper, this);
}
void TfMain::acOsnovOpenExecute() {
    w_.sprav->open(TSpravType::stOsnov, this);
}
void TfMain::acOrgOpenExecute() {
    w_.org->showModal();
    updateCaption();
}
void TfMain::acAboutExecute() {
    w_.about->showModal();
}
void TfMain::acOptionsExecute() {
    w_.options->showModal();
}

namespace {
ReportEnv reportEnv(AppContext& ctx, Windows& w, JobRunner& jobs) {
    return ReportEnv{*w.dm, *ctx.dialogs, *ctx.shell, ctx.folder, [&w] { w.main->acOrgOpenExecute(); },
                     &jobs};
}
} // namespace

void TfMain::acPrintBookDohodExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateKudirUsn(env, false);
}

void TfMain::acPrintBookRashodExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateKudirUsn(env, true);
}

void TfMain::acPrintBookESNExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateKudirEsn(env);
}

void TfMain::acPrintBookPSNExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateKudirPsn(env);
}

void TfMain::acPrintNalogExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateNalogUsn(env);
}

// --- record commands --------------------------------------------------------------------------------

void TfMain::acNewDohodExecute(QObject* sender) {
    DohodLayout->newRecord(sender);
}
void TfMain::acEditDohodExecute(QObject* sender) {
    DohodLayout->editRecord(sender);
}
void TfMain::acCopyDohodExecute(QObject* sender) {
    DohodLayout->copyRecord(sender);
}
void TfMain::acDelDohodExecute() {
    DohodLayout->deleteRecord();
}
void TfMain::acNewAktivExecute(QObject* sender) {
    AktivLayout->newRecord(sender);
}
void TfMain::acEditAktivExecute(QObject* sender) {
    AktivLayout->editRecord(sender);
}
void TfMain::acCopyAktivExecute(QObject* sender) {
    AktivLayout->copyRecord(sender);
}
void TfMain::acDelAktivExecute() {
    AktivLayout->deleteRecord();
}
void TfMain::acNewTorgExecute(QObject* sender) {
    TorgLayout->newRecord(sender);
}
void TfMain::acEditTorgExecute(QObject* sender) {
    TorgLayout->editRecord(sender);
}
void TfMain::acCopyTorgExecute(QObject* sender) {
    TorgLayout->copyRecord(sender);
}
void TfMain::acDelTorgExecute() {
    TorgLayout->deleteRecord();
}

void TfMain::acNewVznosExecute(QObject* sender) {
    VznosLayout->newRecord(sender);
}
void TfMain::acEditVznosExecute(QObject* sender) {
    VznosLayout->editRecord(sender);
}
void TfMain::acCopyVznosExecute(QObject* sender) {
    VznosLayout->copyRecord(sender);
}
void TfMain::acDelVznosExecute() {
    VznosLayout->deleteRecord();
}

void TfMain::acPrintVznosExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateXLSXlist(env, *VznosLayout->gridModel, *VznosLayout->itogModel, vznosRegister().listKind);
}

void TfMain::acCalcVznosExecute() {
    TDM& dm = *w_.dm;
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
        const auto proposal = proposeBookContributions(tax.figures, tax.settings);
        if (!proposal) {
            ctx_.dialogs->showMessage(
                QStringLiteral("Размеры взносов на %1 год программе не известны.").arg(tax.figures.year));
            return;
        }
        ctx_.dialogs->showMessage(contributionProposalText(tax.figures.year, *proposal));
    } catch (const std::exception& e) {
        ctx_.dialogs->showMessage(QStringLiteral("Ошибка БД [acCalcVznosExecute]\r\n") + errorText(e));
    }
}

void TfMain::acPrintDohodExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateXLSXlist(env, *DohodLayout->gridModel, *DohodLayout->itogModel, dohodRegister().listKind);
}

void TfMain::acPrintAktivExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateXLSXlist(env, *AktivLayout->gridModel, *AktivLayout->itogModel, aktivRegister().listKind);
}

void TfMain::acPrintTorgExecute() {
    ReportEnv env = reportEnv(ctx_, w_, jobs);
    CreateXLSXlist(env, *TorgLayout->gridModel, *TorgLayout->itogModel, torgRegister().listKind);
}

QString TfMain::defaultStatementFile() {
    const std::unique_ptr<QFileDialog> dialog = statementFileDialog(this);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

void TfMain::acImportDohodExecute() {
    const QString file = chooseStatementFile ? chooseStatementFile() : QString();
    if (file.isEmpty()) return;
    // Imported rows must not land in a damaged file, and a wrong import must be undoable.
    if (!checkBeforeWork(*w_.dm, ctx_.folder.db(), true)) return;
    BankExchange(
        file, *w_.dm, idYEAR_, [this] { grDohodUpdate(QString()); }, &jobs);
}

// --- events -----------------------------------------------------------------------------------------

void TfMain::filterDohodKeyUp(int key) {
    DohodLayout->filterKeyUp(key);
}
void TfMain::btClearFilterDohodClick() {
    DohodLayout->clearFilterClick();
}
void TfMain::filterDRChange() {
    DohodLayout->typeChange();
}
void TfMain::grDohodSelectCell() {
    DohodLayout->selectCell();
}
void TfMain::grDohodCellDblClick() {
    acEditDohodExecute(this);
}
void TfMain::filterAktivKeyUp(int key) {
    AktivLayout->filterKeyUp(key);
}
void TfMain::btClearFilterAktivClick() {
    AktivLayout->clearFilterClick();
}
void TfMain::grAktivSelectCell() {
    AktivLayout->selectCell();
}
void TfMain::grAktivCellDblClick() {
    acEditAktivExecute(this);
}
void TfMain::filterTorgKeyUp(int key) {
    TorgLayout->filterKeyUp(key);
}
void TfMain::btClearFilterTorgClick() {
    TorgLayout->clearFilterClick();
}
void TfMain::grTorgSelectCell() {
    TorgLayout->selectCell();
}
void TfMain::grTorgCellDblClick() {
    acEditTorgExecute(this);
}

void TfMain::UpdateGridColWidth() {
    // Before the views exist (a resize while the window is being built) there is nothing to fit.
    if (!DohodLayout || !AktivLayout || !TorgLayout || !VznosLayout) return;
    for (RegisterView* v : {DohodLayout, AktivLayout, TorgLayout, VznosLayout})
        v->fitColumns();
    UpdateItogiColWidth();
}

void TfMain::UpdateItogiColWidth() {
    if (!DohodLayout || !AktivLayout || !TorgLayout || !VznosLayout) return;
    for (RegisterView* v : {DohodLayout, AktivLayout, TorgLayout, VznosLayout})
        v->copyColumnWidths();
}
