/*
 * Runs one dialog that serves both as the editor of several lists and as the place to pick an
 * entry from. open() sets the kind of list and the pick mode, then showing the window leads
 * through FormShow to grSpravUpdate, which has SpravLogic load the rows into the grid model.
 * Buttons, keys and double clicks meet in the same Execute methods, which find the entry by the id
 * in the hidden idSpravCol column. links_ must hold the data module before open() is called.
 */
#include "TfSprav.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "BackupChoice.h"
#include "DataM.h"
#include "DbError.h"
#include "DbSafety.h"
#include "Dialogs.h"
#include "FilterDelay.h"
#include "GridPainting.h"
#include "KeyOrigin.h"
#include "StringGridModel.h"
#include "ToolIcons.h"

namespace {

constexpr int kYearWidth = 40;
constexpr int kTypeWidth = 20;
// Only a starting width: UpdateSpravColWidth later gives this column whatever the others leave.
constexpr int kNameWidth = 120;

// The button takes its icon, texts and enabled state from the action. It refuses the focus, so a
// click leaves the keyboard where it was.
QToolButton* toolButton(QAction* action, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfSprav::TfSprav(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    FormCreate();
}

void TfSprav::FormCreate() {
    // The data module does not exist yet when this window is made: nothing here touches the database.
    KeyOrigin::watch();
    setWindowTitle(QStringLiteral("Справочник"));
    resize(250, 444);

    acNewRow = new QAction(toolIcon(ToolIcon::New), QStringLiteral("Создать"), this);
    acNewRow->setToolTip(QStringLiteral("Создать (Ins)"));
    acEditRow = new QAction(toolIcon(ToolIcon::Edit), QStringLiteral("Изменить"), this);
    acEditRow->setToolTip(QStringLiteral("Изменить (Enter)"));
    acDelRow = new QAction(toolIcon(ToolIcon::Delete), QStringLiteral("Удалить"), this);
    acDelRow->setToolTip(QStringLiteral("Удалить (Del)"));
    // grSpravSelectCell enables both at the first selection and does not disable them again, so
    // their methods still check for a selected row.
    acEditRow->setEnabled(false);
    acDelRow->setEnabled(false);
    connect(acNewRow, &QAction::triggered, this, &TfSprav::acNewRowExecute);
    // A click on the button means the selected row, wherever the keyboard focus was.
    connect(acEditRow, &QAction::triggered, this, [this] {
        // acEditRowExecute does nothing unless the grid has the focus, so this must come before
        // the call.
        grSprav->setFocus();
        acEditRowExecute();
    });
    connect(acDelRow, &QAction::triggered, this, &TfSprav::acDelRowExecute);
    acRestoreCopy = new QAction(toolIcon(ToolIcon::Restore), QStringLiteral("Восстановить из копии"), this);
    acRestoreCopy->setToolTip(QStringLiteral("Восстановить из копии"));
    connect(acRestoreCopy, &QAction::triggered, this, &TfSprav::acRestoreCopyExecute);

    acNewRow->setObjectName(QStringLiteral("acNewRow"));
    acEditRow->setObjectName(QStringLiteral("acEditRow"));
    acDelRow->setObjectName(QStringLiteral("acDelRow"));
    acRestoreCopy->setObjectName(QStringLiteral("acRestoreCopy"));
    btNew = toolButton(acNewRow, QStringLiteral("btNew"), this);
    btEdit = toolButton(acEditRow, QStringLiteral("btEdit"), this);
    btDel = toolButton(acDelRow, QStringLiteral("btDel"), this);
    btRestoreCopy = toolButton(acRestoreCopy, QStringLiteral("btRestoreCopy"), this);
    btRestoreCopy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    filterSprav = new QLineEdit(this);
    filterSprav->setObjectName(QStringLiteral("filterSprav"));
    filterSprav->setPlaceholderText(QStringLiteral("фильтр таблицы"));
    filterSprav->setClearButtonEnabled(false);
    filterSprav->installEventFilter(this);
    filterDelay_ = new FilterDelay(filterSprav, [this] { grSpravUpdate(filterSprav->text().trimmed()); });
    btClearFilterSprav = new QToolButton(this);
    btClearFilterSprav->setObjectName(QStringLiteral("btClearFilterSprav"));
    btClearFilterSprav->setText(QStringLiteral("╳"));
    btClearFilterSprav->setToolTip(QStringLiteral("Очистить фильтр"));
    btClearFilterSprav->setAutoRaise(true);
    btClearFilterSprav->setFocusPolicy(Qt::NoFocus);
    connect(btClearFilterSprav, &QToolButton::clicked, this, &TfSprav::btClearFilterSpravClick);

    auto* toolBar = new QHBoxLayout;
    toolBar->setContentsMargins(4, 4, 4, 4);
    toolBar->setSpacing(2);
    toolBar->addWidget(btNew);
    toolBar->addWidget(btEdit);
    toolBar->addWidget(btDel);
    toolBar->addSpacing(6);
    toolBar->addWidget(filterSprav, 1);
    toolBar->addWidget(btClearFilterSprav);

    grid = new StringGridModel(4, this);
    grid->setHeaders({QStringLiteral("Год"), QStringLiteral("Название"), QString(), QString()});
    grid->setAlignment(StringColumn1, Qt::AlignCenter);
    grid->setAlignment(StringColumn3, Qt::AlignCenter);
    grSprav = new QTableView(this);
    grSprav->setObjectName(QStringLiteral("grSprav"));
    // The header is replaced before it is configured below; sizes, hidden sections and connections
    // belong to the header object and would be lost with it.
    grSprav->setHorizontalHeader(new GridHeaderView(grSprav));
    grSprav->setModel(grid);
    grSprav->setSelectionBehavior(QAbstractItemView::SelectRows);
    grSprav->setSelectionMode(QAbstractItemView::SingleSelection);
    grSprav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSprav->setAlternatingRowColors(true);
    grSprav->setShowGrid(true);
    grSprav->setTabKeyNavigation(false);
    grSprav->setWordWrap(false);
    grSprav->verticalHeader()->hide();
    grSprav->verticalHeader()->setDefaultSectionSize(grSprav->fontMetrics().height() + 8);
    grSprav->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* header = grSprav->horizontalHeader();
    header->setMinimumSectionSize(16);
    header->resizeSection(StringColumn1, kYearWidth);
    header->resizeSection(StringColumn2, kNameWidth);
    header->resizeSection(StringColumn3, kTypeWidth);
    header->setSectionHidden(StringColumn1, true);
    header->setSectionHidden(idSpravCol, true);
    header->setStretchLastSection(false);
    // A change in another column makes the name column take up the difference. The name column's
    // own change is skipped because UpdateSpravColWidth is what causes it.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != StringColumn2) UpdateSpravColWidth();
    });
    grSprav->installEventFilter(this);
    // This has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(grSprav->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfSprav::grSpravSelectCell);
    connect(grSprav, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { grSpravCellDblClick(index.row()); });

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    Label1 = new QLabel(QStringLiteral("Ent↵   Ins   Bs←   Del   Tab↹ "), statusBar);
    QFont regular = Label1->font();
    regular.setBold(false);
    Label1->setFont(regular);
    statusBar->addWidget(Label1);
    // At the bottom, away from the list's own commands, and leaving the filter box its width.
    statusBar->addPermanentWidget(btRestoreCopy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolBar);
    layout->addWidget(grSprav, 1);
    layout->addWidget(statusBar);

    filterSprav->clear();
    filterSprav->setFocus();
}

// Made at the first use, because links_.dm is not there yet in the constructor, and then kept for
// the life of the window.
SpravLogic& TfSprav::logic() {
    if (!logic_) logic_ = std::make_unique<SpravLogic>(*links_.dm);
    return *logic_;
}

// Blocks until the list is closed. The kind of list and pickMode_ are set before exec(), since
// showing the window already reads them. The list is in pick mode only when the owner is the
// picker's own widget; with no owner given, the main window is used.
void TfSprav::open(TSpravType mode, QWidget* owner) {
    QWidget* mainWindow = links_.mainWindow;
    if (!owner) owner = mainWindow;
    fSpravType = mode;
    pickMode_ = links_.picker && owner && owner == links_.picker->widget();
    // The flags are passed along because setParent without them would reset them and turn the
    // dialog into a plain child widget inside the owner.
    if (owner && parentWidget() != owner) setParent(owner, windowFlags());
    // A row chosen in the last list must not stay chosen in the next one.
    grSprav->selectionModel()->clear();
    exec();
    // Closing always hands the window back to the main window.
    pickMode_ = false;
    // A child is destroyed together with its parent, so staying under a passing owner would tie
    // this window's life to it.
    if (mainWindow && parentWidget() != mainWindow) setParent(mainWindow, windowFlags());
}

void TfSprav::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Runs on showing and again after a type switch, a deletion or a restore, so each of these also
// clears the filter and puts the window back in its place.
void TfSprav::FormShow() {
    if (links_.mainWindow) {
        const QRect m = links_.mainWindow->geometry();
        // Places the list inside the right edge of the main window. For a main window at 100, 50
        // of 1000 by 700, x is 100 + 1000 - 255 = 845, y is 105 and the height 620; the height
        // does not fall below 200.
        setGeometry(m.left() + m.width() - 250 - 5, m.top() + 55, 250, qMax(200, m.height() - 80));
    }
    // The copies hold every book, so only the book choice offers them.
    btRestoreCopy->setVisible(fSpravType == TSpravType::stBook && !pickMode_);
    // The list shows every entry again, so the filter box must not show an old filter.
    filterSprav->clear();
    grSpravUpdate(QString());
    UpdateSpravColWidth();
}

void TfSprav::grSpravUpdate(const QString& filter) {
    // Stays empty outside pick mode; otherwise it tells the load which side the picker is on, "+"
    // for income and "-" for the rest.
    QString pickType;
    if (pickMode_ && links_.picker)
        pickType = links_.picker->incomeChosen() ? QStringLiteral("+") : QStringLiteral("-");
    // The highlight stays on its entry wherever the reload puts it.
    const int keepRow = selectedRow();
    // An entry asked for through keepEntry_ goes before the selected one. The id is read now, as
    // the load below refills the grid and row numbers may then mean other entries.
    const QString keep = keepEntry_ > 0 ? QString::number(keepEntry_)
                         : keepRow >= 0 ? grid->cell(idSpravCol, keepRow)
                                        : QString();
    // The request holds for one reload only.
    keepEntry_ = 0;
    try {
        if (logic().load(fSpravType, filter, pickType, *grid)) {
            grSprav->horizontalHeader()->setSectionHidden(StringColumn1,
                                                          logic().mode() != TSpravType::stBook);
            // If the id is gone, for example filtered out, the highlight stays at the same row
            // number, limited to the last row: row 7 with 5 rows left becomes row 4. An empty list
            // gives -1 and selects nothing.
            int row = keep.isEmpty() ? -1 : grid->findRow(idSpravCol, keep);
            if (row < 0 && keepRow >= 0) row = qMin(keepRow, grid->rowCount() - 1);
            if (row >= 0) selectRow(row);
        }
    } catch (const std::exception& e) {
        ctx_.dialogs->showMessage(errorText(e));
    }
    if (!logic().settings().caption.isEmpty()) setWindowTitle(logic().settings().caption);
    UpdateSpravColWidth();
}

// Selecting fires selectionChanged, which also enables the edit and delete commands.
void TfSprav::selectRow(int row) {
    grSprav->selectionModel()->setCurrentIndex(
        grid->index(row, StringColumn2), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TfSprav::selectedRow() const {
    const QModelIndexList rows = grSprav->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Gives the name column the rest of the viewport. With 248 pixels, the year hidden and a type
// column of 20, that is 248 - 0 - 20 - 2 = 226, or 186 with a year column of 40. It stays at least
// 40 wide, and widthUpdating_ stops a nested call.
void TfSprav::UpdateSpravColWidth() {
    if (widthUpdating_) return;
    widthUpdating_ = true;
    QHeaderView* h = grSprav->horizontalHeader();
    const int year = h->isSectionHidden(StringColumn1) ? 0 : h->sectionSize(StringColumn1);
    const int width = grSprav->viewport()->width() - year - h->sectionSize(StringColumn3) - 2;
    h->resizeSection(StringColumn2, qMax(40, width));
    widthUpdating_ = false;
}

void TfSprav::grSpravSelectCell() {
    if (grSprav->selectionModel()->hasSelection()) {
        acEditRow->setEnabled(true);
        acDelRow->setEnabled(true);
    }
}

bool TfSprav::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grSprav) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Tab in the grid switches the row's type; it must not move the focus away.
            if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The press is only remembered; the switch happens on release, in FormKeyUp.
                // Shift+Tab arrives as another key and moves the focus as usual.
                tabPressedInGrid_ = true;
                return true;
            }
        } else if (e->type() == QEvent::Resize) {
            UpdateSpravColWidth();
        }
    } else if (watched == filterSprav && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Both this return and the one at the end of the branch stop the event, so a key released
        // in the filter box does not reach keyReleaseEvent and cannot delete or edit a row.
        if (!KeyOrigin::pressedIn(k, this)) return true;
        filterSpravKeyUp(k->key());
        // Del and the edit keys typed into the filter belong to the filter; only Ins reaches the
        // window.
        if (k->key() == Qt::Key_Insert) FormKeyUp(k->key());
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfSprav::keyReleaseEvent(QKeyEvent* e) {
    if (!KeyOrigin::pressedIn(e, this)) return;
    // Holding a key down sends repeated releases; skipping them makes a held Del or Ins act once,
    // at the final release.
    if (e->isAutoRepeat() && e->key() != Qt::Key_Escape) {
        e->ignore();
        return;
    }
    FormKeyUp(e->key());
}

void TfSprav::FormKeyUp(int key) {
    switch (key) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Tab: {
        // The flag is cleared before any check, so a Tab pressed in the grid but released
        // elsewhere cannot count for a later release.
        const bool fromGrid = tabPressedInGrid_;
        tabPressedInGrid_ = false;
        if (!fromGrid || focusWidget() != grSprav) break;
        if (links_.dm->connected()) {
            const int row = selectedRow();
            if (row >= 0) {
                const int id = grid->cell(idSpravCol, row).toInt();
                if (logic().mode() == TSpravType::stBook) {
                    // The signal goes out only when the logic reports that the active book really
                    // changed.
                    if (logic().switchActiveBook(id, grid->cell(StringColumn3, row)))
                        emit activeBookChanged();
                } else {
                    logic().switchType(id, grid->cell(StringColumn3, row));
                }
            }
        }
        // Reloads even if no row was selected; grSpravUpdate puts the highlight back on the same
        // id.
        FormShow();
        break;
    }
    case Qt::Key_Insert:
        acNewRowExecute();
        break;
    case Qt::Key_Delete:
        acDelRowExecute();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A list opened to choose from chooses, as a double click does.
        if (pickMode_) {
            // While picking, Enter without a selected row or with the focus elsewhere does
            // nothing, rather than open a card.
            if (focusWidget() == grSprav && selectedRow() >= 0) grSpravCellDblClick(selectedRow());
            break;
        }
        acEditRowExecute();
        break;
    // Not tied to pickMode_, so an entry can still be opened in its card from a list opened to
    // choose from.
    case Qt::Key_Backspace:
        acEditRowExecute();
        break;
    default:
        break;
    }
}

// Id 0 asks the card for a new entry, where acEditRowExecute passes the id of an existing one.
void TfSprav::acNewRowExecute() {
    if (fSpravType == TSpravType::stBook)
        links_.bookCard->openRow(0);
    else
        links_.entryCard->openRow(0);
}

void TfSprav::acEditRowExecute() {
    if (!acEditRow->isEnabled() || focusWidget() != grSprav) return;
    const int row = selectedRow();
    if (row < 0) return;
    const int id = grid->cell(idSpravCol, row).toInt();
    if (fSpravType == TSpravType::stBook)
        links_.bookCard->openRow(id);
    else
        links_.entryCard->openRow(id);
}

void TfSprav::acDelRowExecute() {
    if (!acDelRow->isEnabled()) return;
    const int row = selectedRow();
    if (row < 0) return;
    // Read before the deletion, while the row and its neighbours are still in the grid.
    const QString next = grid->neighbourCell(idSpravCol, row);
    const auto outcome =
        logic().deleteEntry(grid->cell(idSpravCol, row).toInt(), grid->cell(StringColumn2, row));
    // The highlight goes to the next entry, or to the previous one at the end.
    if (outcome == SpravLogic::DeleteOutcome::Deleted) keepEntry(next.toInt());
    // A refused deletion of an entry in use changes nothing, so the list and its filter are left
    // alone; other outcomes reload.
    if (outcome != SpravLogic::DeleteOutcome::InUse) FormShow();
}

void TfSprav::acRestoreCopyExecute() {
    const QStringList copies = backups::list(ctx_.folder.db());
    if (copies.isEmpty()) {
        ctx_.dialogs->showMessage(QStringLiteral("Резервных копий нет."));
        return;
    }
    BackupChoice choice(copies, this);
    // The result of exec() is tested first because chosen() gives the highlighted file even after
    // Cancel.
    if (choice.exec() != QDialog::Accepted || choice.chosen().isEmpty()) return;
    const QString file = choice.chosen();
    if (!ctx_.dialogs->confirm(QStringLiteral("Восстановить базу данных из копии от %1?\r\nДанные, внесённые "
                                              "после неё, будут заменены; нынешние данные сохранятся в "
                                              "новой копии.")
                                   .arg(backups::label(file))))
        return;
    // The rows on the screen come from the replaced data, so a successful restore is followed by a
    // full reload.
    if (backups::restoreChosen(*links_.dm, ctx_.folder.db(), file, QDateTime::currentDateTime())) FormShow();
}

// Outside pick mode `row` is not used: acEditRowExecute reads the selection itself. In pick mode
// links_.picker is set, as open() turns the mode on only with a picker, and the name goes to the
// setter that fits the list.
void TfSprav::grSpravCellDblClick(int row) {
    if (!pickMode_) {
        acEditRowExecute();
        return;
    }
    if (row < 0 || row >= grid->rowCount()) return;
    IPickTarget* card = links_.picker;
    const QString name = grid->cell(StringColumn2, row);
    switch (logic().mode()) {
    case TSpravType::stClient:
        card->setPickedClient(name);
        break;
    case TSpravType::stOper:
        card->setPickedOper(name);
        break;
    case TSpravType::stOsnov:
        // Here the text is looked up by id instead of taken from the name column. If there is none
        // the picker keeps its value, and the list closes all the same.
        if (auto text = logic().osnovText(grid->cell(idSpravCol, row).toInt())) card->setPickedOsnov(*text);
        break;
    default:
        ctx_.dialogs->showMessage(QStringLiteral("Справочник не задан"));
        break;
    }
    close();
}

void TfSprav::filterSpravKeyUp(int key) {
    // The typed text is searched once typing pauses (filterDelay_); Backspace empties the whole box.
    if (key == Qt::Key_Backspace) btClearFilterSpravClick();
}

void TfSprav::btClearFilterSpravClick() {
    // Drops a search still waiting from earlier typing; the full list is loaded at once below.
    filterDelay_->cancel();
    filterSprav->clear();
    filterSprav->setFocus();
    grSpravUpdate(QString());
}

// Accepting, rejecting and close() all come through here, so FormClose runs whichever way the list
// ends, before exec() returns to open().
void TfSprav::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Sent at every close of the book list, with or without a switch; activeBookChanged is the signal
// for the switch itself.
void TfSprav::FormClose() {
    if (fSpravType == TSpravType::stBook) emit bookChoiceClosed();
}
