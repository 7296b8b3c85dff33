/*
 * Shows one register, laid out by its RegisterDesc, as a table with a toolbar, a filter and a row
 * of totals. A reload runs from update() through applyFilterKeeping() to showRecords(): the keys
 * are read first, the filter picks positions among them, and those are totalled and given to the
 * model, which fetches row data by record ID. keepRecord_ carries the record to highlight through
 * one such pass. Column widths flow from the register to the totals row. The data module must be
 * set before the first reload.
 */
#include "RegisterView.h"
#include "ColouredGridModel.h"

#include <algorithm>
#include <limits>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataM.h"
#include "Dialogs.h"
#include "FilterDelay.h"
#include "GridPainting.h"
#include "KeyOrigin.h"
#include "RegisterMatching.h"
#include "RegisterModel.h"
#include "StringGridModel.h"
#include "ToolIcons.h"

namespace {
constexpr int kToolBarHeight = 40;
constexpr int kItogHeight = 26;
constexpr int kRowHeight = 22;
} // namespace

// The position in the vector is the column number, so captions and alignments follow the order of
// the description.
void describeColumns(StringGridModel* model, const std::vector<RegisterColumn>& columns) {
    QStringList headers;
    for (size_t c = 0; c < columns.size(); ++c) {
        headers << columns[c].header;
        model->setAlignment(int(c), columns[c].align);
    }
    model->setHeaders(headers);
    model->setHeadingKeyColumn(1);
}

void setUpRegisterGrid(QTableView* grid, QAbstractItemModel* model,
                       const std::vector<RegisterColumn>& columns) {
    // The header is replaced first: the settings below go to whatever horizontalHeader() returns,
    // and a later replacement would lose them.
    grid->setHorizontalHeader(new GridHeaderView(grid));
    grid->setModel(model);
    grid->setItemDelegate(new GridCellDelegate(grid));
    grid->setAlternatingRowColors(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows of one height let the view place 100 000 rows without measuring any of them.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->verticalHeader()->hide();
    QHeaderView* h = grid->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(20);
    h->setFixedHeight(26);
    // A caption never hides behind its own column: the bold header text decides the least width.
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The described width gives way to a longer caption: 60 described and a caption of 90 pixels
    // make a column of 104.
    for (size_t c = 0; c < columns.size(); ++c)
        grid->setColumnWidth(int(c), qMax(columns[c].width, fm.horizontalAdvance(columns[c].header) + 14));
    // The record ID and the book ID: carried by every row, shown by none.
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(1, true);
}

// Both builders run before the layout is filled, since they create the widgets it takes. Nothing
// is loaded here: the data module is not known yet.
RegisterView::RegisterView(const RegisterDesc& desc, AppContext& ctx, QWidget* parent)
    : QWidget(parent), desc_(desc), ctx_(ctx) {
    setObjectName(desc.name + QStringLiteral("Layout"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    buildGrids();
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    layout->addWidget(itog);
}

void RegisterView::buildToolBar() {
    const QString n = desc_.name;
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar") + n);
    toolBar->setFixedHeight(kToolBarHeight);
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(4, 2, 6, 2);
    row->setSpacing(2);
    auto add = [&](ToolIcon icon, const QString& role) {
        QToolButton* b = makeToolButton(toolBar, icon, QStringLiteral("bt") + role + n);
        row->addWidget(b);
        return b;
    };
    btNew = add(ToolIcon::New, QStringLiteral("New"));
    btEdit = add(ToolIcon::Edit, QStringLiteral("Edit"));
    btDel = add(ToolIcon::Delete, QStringLiteral("Del"));
    btCopy = add(ToolIcon::Copy, QStringLiteral("Copy"));
    btPrint = add(ToolIcon::Print, QStringLiteral("Print"));
    // Without a type filter there is no import button and btImport stays null, so code that uses
    // it has to check.
    if (desc_.typeFilter) btImport = add(ToolIcon::Import, QStringLiteral("Import"));
    btFilter = add(ToolIcon::Filter, QStringLiteral("Filter"));
    btCalc = add(ToolIcon::Sum, QStringLiteral("Calc"));
    btNew->setToolTip(QStringLiteral("Создать запись"));
    btEdit->setToolTip(QStringLiteral("Редактировать запись"));
    btDel->setToolTip(QStringLiteral("Удалить запись"));
    btCopy->setToolTip(QStringLiteral("Скопировать запись и создать новую"));
    btPrint->setToolTip(QStringLiteral("Печать таблицы"));
    if (btImport) btImport->setToolTip(QStringLiteral("Импорт банковской выписки"));
    btFilter->hide();
    // Stays hidden until offerCalc() gives it a text and a hint.
    btCalc->hide();
    for (QToolButton* b : {btEdit, btDel, btCopy})
        b->setEnabled(desc_.commandButtonsStartEnabled);
    row->addStretch(1);

    if (desc_.typeFilter) {
        filterDR = new QComboBox(toolBar);
        filterDR->setObjectName(QStringLiteral("filterDR"));
        filterDR->addItems({QStringLiteral("Все"), QStringLiteral("Доходы"), QStringLiteral("Расходы")});
        // No entry is chosen until start-up chooses the first, which reloads the register.
        filterDR->setCurrentIndex(-1);
        filterDR->setFixedSize(110, 26);
        row->addWidget(filterDR);
        row->addSpacing(6);
        // Connected after the index is set to -1, so building the box does not start a reload
        // while the filter box and the data module are still absent.
        connect(filterDR, &QComboBox::currentIndexChanged, this, [this] { typeChange(); });
    }

    filter = new QLineEdit(toolBar);
    filter->setObjectName(QStringLiteral("filter") + n);
    filter->setPlaceholderText(QStringLiteral("фильтр таблицы"));
    filter->setFixedSize(210, 26);
    filter->installEventFilter(this);
    KeyOrigin::watch();
    // A child of the filter box itself and in no layout, so placeClearButton() has to position it,
    // now and after each resize.
    btClearFilter = new QToolButton(filter);
    btClearFilter->setObjectName(QStringLiteral("btClearFilter") + n);
    btClearFilter->setText(QStringLiteral("╳"));
    btClearFilter->setToolTip(QStringLiteral("Очистить фильтр"));
    btClearFilter->setAutoRaise(true);
    btClearFilter->setCursor(Qt::ArrowCursor);
    btClearFilter->setFocusPolicy(Qt::NoFocus);
    btClearFilter->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #606060; padding: 0; }"
                                                "QToolButton:hover { color: #B00000; }"));
    // Room for the button on the right, so that a long filter text does not run beneath it.
    filter->setTextMargins(0, 0, 22, 0);
    connect(btClearFilter, &QToolButton::clicked, this, [this] { clearFilterClick(); });
    // The text is read when the delayed call runs, not when it was scheduled, so the search uses
    // what the box holds by then.
    filterDelay = new FilterDelay(filter, [this] { applyFilter(filter->text().trimmed()); });
    row->addWidget(filter);
    placeClearButton();
}

void RegisterView::buildGrids() {
    const QString n = desc_.name;
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("gr") + n);
    // The model fetches rows through this callback. It reads dm_ at the time of the call, which
    // lets the model be built before the data module is set.
    gridModel = new RegisterModel(
        desc_, [this](const std::vector<qint64>& ids) -> Query& { return dm_->registerRows(desc_.sql, ids); },
        this);
    setUpRegisterGrid(grid, gridModel, desc_.columns);
    // The viewport is watched for its size and the grid for its keys; eventFilter() tells them
    // apart by the watched object.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    // fitColumns() itself changes a width and so comes back here; its fitting_ flag ends the
    // recursion.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        fitColumns();
        emit columnsResized();
    });
    // The selection model comes into being with setModel(), so this connection must follow
    // setUpRegisterGrid().
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index means that the current row is gone, as after a clear; the
                // buttons are left as they were.
                if (current.isValid()) selectCell();
            });
    connect(grid, &QTableView::doubleClicked, this, [this] { emit cellDoubleClicked(); });

    itog = new QTableView(this);
    itog->setObjectName(QStringLiteral("gr") + n + QStringLiteral("Itog"));
    itogModel = new ColouredGridModel(int(desc_.columns.size()), this);
    itogModel->setTotalsGrid(true);
    for (size_t c = 0; c < desc_.columns.size(); ++c)
        itogModel->setAlignment(int(c), Qt::AlignRight | Qt::AlignVCenter);
    for (const auto& [col, color] : desc_.totalsColumns)
        itogModel->setColumnForeground(col, color);
    itogModel->setRowCount(1);
    itog->setModel(itogModel);
    itog->setItemDelegate(new GridCellDelegate(itog));
    itog->horizontalHeader()->hide();
    itog->verticalHeader()->hide();
    itog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    itog->verticalHeader()->setDefaultSectionSize(kItogHeight - 2);
    itog->setShowGrid(false);
    itog->setSelectionMode(QAbstractItemView::NoSelection);
    itog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itog->setFocusPolicy(Qt::NoFocus);
    itog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    itog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    itog->setFixedHeight(kItogHeight);
    itog->setStyleSheet(QStringLiteral("QTableView { border: none; border-top: 1px solid #A0A0A0; }"));
    // Starts from the widths just settled for the register, which is why the totals row is built
    // second.
    for (size_t c = 0; c < desc_.columns.size(); ++c)
        itog->setColumnWidth(int(c), grid->columnWidth(int(c)));
    itog->setColumnHidden(0, true);
    itog->setColumnHidden(1, true);
    // The totals stand under the columns they sum also when the register scrolls sideways.
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, itog->horizontalScrollBar(),
            &QScrollBar::setValue);
}

void RegisterView::bindTool(Tool tool, QAction* action) {
    // The order must match the enumerators of Tool, whose value is the index. The import entry may
    // be null and is then skipped.
    QToolButton* const buttons[] = {btNew, btEdit, btDel, btCopy, btPrint, btImport, btFilter, btCalc};
    if (QToolButton* b = buttons[int(tool)]) connect(b, &QToolButton::clicked, action, &QAction::trigger);
}

void RegisterView::offerCalc(const QString& text, const QString& hint) {
    btCalc->setText(text);
    btCalc->setToolTip(hint);
    btCalc->show();
}

void RegisterView::focusFilter() {
    filter->setFocus();
}

void RegisterView::focusGrid() {
    grid->setFocus();
}

// Reloads with the filter in force and looks for the record. If it is not among the rows, the
// filter is emptied and the register loaded again, so that the user sees what was saved.
void RegisterView::showSaved(int id) {
    keepRecord(id);
    update(filter->text().trimmed());
    if (gridModel->rowOf(id) >= 0 || filter->text().isEmpty()) return;
    filter->clear();
    // Asked for again because the first reload has used up the remembered record:
    // applyFilterKeeping() sets it back to 0.
    keepRecord(id);
    update(QString());
}

void RegisterView::setClearFilterEnabled(bool on) {
    btClearFilter->setEnabled(on);
}

void RegisterView::showAllTypesQuietly() {
    if (!filterDR) return;
    // Without the blocker the change of index would reload the register through typeChange(); here
    // the caller decides when to reload.
    const QSignalBlocker quiet(filterDR);
    filterDR->setCurrentIndex(0);
}

void RegisterView::placeClearButton() {
    // For the box of 210 by 26 the button is 22 by 22 at x = 185, leaving 3 pixels at the right
    // edge and 2 above and below.
    const int h = filter->height() - 4;
    btClearFilter->setGeometry(filter->width() - h - 3, 2, h, h);
}

bool RegisterView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter) {
        if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (KeyOrigin::pressedIn(k, filter)) filterKeyUp(k->key());
        } else if (event->type() == QEvent::Resize)
            placeClearButton();
    } else if (watched == grid && event->type() == QEvent::KeyPress) {
        // The keys of the reference lists: Ins a new record, F2 or Enter the current one, Del deletes;
        // each presses its toolbar button, so a command that is off stays off for its key too.
        auto* k = static_cast<QKeyEvent*>(event);
        // Combinations such as Ctrl+Ins go on to the table. The keypad modifier is not in the
        // list, so Enter on the keypad still opens the record.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            switch (k->key()) {
            case Qt::Key_Insert:
                btNew->click();
                // True stops the event here, so the table does not act on the same key again.
                return true;
            case Qt::Key_F2:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                btEdit->click();
                return true;
            case Qt::Key_Delete:
                btDel->click();
                return true;
            default:
                break;
            }
        }
    } else if (watched == grid->viewport() && event->type() == QEvent::Resize) {
        // A new viewport width leaves more or less room for the flexible column.
        fitColumns();
        emit columnsResized();
    }
    return QWidget::eventFilter(watched, event);
}

QString RegisterView::typeShown() const {
    // No type box, no chosen entry (-1) and the first entry all give an empty string, which means
    // no restriction by type.
    const int type = filterDR ? filterDR->currentIndex() : 0;
    return type == 1 ? QStringLiteral("+") : type == 2 ? QStringLiteral("-") : QString();
}

// Reads the keys again from the database and then applies the filter. Without a connection it only
// shows a message and leaves the rows as they are.
void RegisterView::update(const QString& filterText) {
    TDM& dm = *dm_;
    if (!dm.connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    // The text the box shows is what this reload searches: no search waits or runs any more.
    filterDelay->cancel();
    search_.cancel();
    // The old records go before the new ones are read, so that a large register is never held twice.
    const QModelIndex current = grid->currentIndex();
    // A record asked for beforehand, such as one just saved, takes precedence over the current
    // row. The position has to be read before clear(), which takes the current index away.
    if (keepRecord_ <= 0 && current.isValid()) keepRecord_ = int(gridModel->recordAt(current.row()));
    // The row number is the fallback for when the record itself is no longer shown.
    const int keepRow = current.isValid() ? current.row() : -1;
    const int keepColumn = current.isValid() ? current.column() : desc_.flexColumn;
    gridModel->clear();
    keys_ = RegisterKeys();
    // Stays false if reading fails, so the next applyFilter() tries the database again instead of
    // filtering an empty register.
    loaded_ = false;
    try {
        keys_ = dm.registerKeys(desc_.sql, typeShown());
        loaded_ = true;
    } catch (const std::exception& e) {
        // The register then shows nothing rather than rows that no longer match the filter.
        keys_ = RegisterKeys();
        dm.reportDbError(desc_.updateTag, e);
    }
    // Runs after a failure too: with no keys it brings the rows and totals in line with an empty
    // register.
    applyFilterKeeping(filterText, keepRow, keepColumn);
}

// Filters the keys already held, without reading them again, unless the last load failed or none
// has happened yet.
void RegisterView::applyFilter(const QString& filterText) {
    if (!loaded_) {
        update(filterText);
        return;
    }
    const QModelIndex current = grid->currentIndex();
    if (keepRecord_ <= 0 && current.isValid()) keepRecord_ = int(gridModel->recordAt(current.row()));
    applyFilterKeeping(filterText, current.isValid() ? current.row() : -1,
                       current.isValid() ? current.column() : desc_.flexColumn);
}

void RegisterView::applyFilterKeeping(const QString& filterText, int keepRow, int keepColumn) {
    // Taken over and reset at once, so the request serves one pass only and a later filter follows
    // the row that is current by then.
    const qint64 keep = keepRecord_;
    keepRecord_ = 0;
    const QString term = filterTerm(filterText);
    if (term.isEmpty()) {
        // An earlier search must not deliver its result over the full list shown now.
        search_.cancel();
        // With no term every key is shown: three keys give the positions 0, 1, 2.
        std::vector<int> shown(size_t(keys_.size()));
        for (int i = 0; i < keys_.size(); ++i)
            shown[size_t(i)] = i;
        showRecords(std::move(shown), keep, keepRow, keepColumn);
        return;
    }
    // The database is searched anew for each filter: holding the searched texts of a large register
    // would take more memory than the register itself.
    TDM* dm = dm_;
    // The search gets its own copies of the query, type, term and IDs and touches no widget or
    // member, so it does not depend on the view while it works. Only the second function, which
    // receives the result, changes the view. The last argument depends on the number of keys.
    search_.start(
        [dm, sql = desc_.sql, type = typeShown(), term,
         ids = keys_.ids](const std::atomic<bool>& stop) mutable {
            return registerMatching(*dm, sql, type, term, std::move(ids), &stop);
        },
        [this, keep, keepRow, keepColumn](std::vector<qint64> found, const QString& error) {
            std::vector<int> shown;
            // On an error the list stays empty: the register shows no rows rather than ones that
            // may not match.
            if (!error.isEmpty()) {
                dm_->reportDbError(desc_.updateTag, AppError(error));
            } else {
                // Walking the keys rather than the matches keeps the register's own order. The
                // binary search needs the found IDs ascending: keys 7, 3, 9 with found 3, 9 give
                // the positions 1 and 2.
                for (int i = 0; i < keys_.size(); ++i)
                    if (std::binary_search(found.begin(), found.end(), keys_.ids[size_t(i)]))
                        shown.push_back(i);
            }
            showRecords(std::move(shown), keep, keepRow, keepColumn);
        },
        keys_.size() > kInlineSearch);
}

// The numbers in shown are positions in keys_, not record IDs, so they are valid only for the keys
// now held.
void RegisterView::showRecords(std::vector<int> shown, qint64 keep, int keepRow, int keepColumn) {
    std::vector<Money> totals;
    try {
        // Totalled before anything is displayed, so an overflow is known while the new rows are
        // still off the screen.
        totals = registerTotals(desc_, keys_, shown);
    } catch (const MoneyOverflow& e) {
        // Rows without a true total would read as a complete register: show neither.
        gridModel->clear();
        // Removing the row and adding it back leaves a single blank row of totals.
        itogModel->setRowCount(0);
        itogModel->setRowCount(1);
        dm_->dialogs().showMessage(e.text());
        return;
    }
    gridModel->show(keys_, std::move(shown));
    fillTotals(desc_, totals, *itogModel);
    // Must follow fillTotals(), because the widths are measured from the texts it has just
    // written.
    fitTotals();
    // The wanted record wins; failing that, the same row number, if there still is one. With row 9
    // remembered and 4 rows left, nothing is highlighted.
    int row = keep > 0 ? gridModel->rowOf(keep) : -1;
    if (row < 0 && keepRow >= 0 && keepRow < gridModel->rowCount()) row = keepRow;
    if (row >= 0) grid->setCurrentIndex(gridModel->index(row, keepColumn));
}

// Selects the rows of several records at once. The IDs must be sorted ascending, as each row is
// looked up by binary search.
void RegisterView::markRecords(const std::vector<qint64>& ids) {
    if (ids.empty()) return;
    // A filter or a type could hide some of the records, so both are dropped first.
    if (!filter->text().isEmpty() || !typeShown().isEmpty()) {
        filterDelay->cancel();
        filter->clear();
        // Quietly, so that the register is loaded once, by the update() below. With an empty
        // filter the rows are there when it returns, and the loop can find them.
        showAllTypesQuietly();
        update(QString());
    }
    QItemSelection rows;
    int first = -1;
    for (int r = 0; r < gridModel->rowCount(); ++r) {
        if (!std::binary_search(ids.begin(), ids.end(), gridModel->recordAt(r))) continue;
        if (first < 0) first = r;
        rows.select(gridModel->index(r, 0), gridModel->index(r, gridModel->columnCount() - 1));
    }
    // None of the records is in the register: the selection stays as it was.
    if (first < 0) return;
    const QModelIndex at = gridModel->index(first, desc_.flexColumn);
    // The current cell moves without touching the selection, and then all the rows are selected in
    // one step. Going through the selection model gets past the single selection that the view
    // imposes on the user.
    grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    grid->scrollTo(at);
}

void RegisterView::filterNow() {
    filterDelay->runNow();
}

void RegisterView::filterKeyUp(int key) {
    // Backspace empties the whole filter rather than one letter: the register shows everything again.
    if (key == Qt::Key_Backspace) clearFilterClick();
}

void RegisterView::clearFilterClick() {
    // Drops a pending search for the old text. The update() below cancels once more, which covers
    // a delay started by clear() itself.
    filterDelay->cancel();
    filter->clear();
    filter->setFocus();
    update(QString());
}

void RegisterView::typeChange() {
    update(filter->text().trimmed());
}

void RegisterView::selectCell() {
    for (QToolButton* b : {btEdit, btDel, btCopy})
        b->setEnabled(true);
}

// Gives the flexible column the width that the others leave in the viewport, but not less than the
// header's minimum section size.
void RegisterView::fitColumns() {
    // Setting a width below sends sectionResized, whose handler calls this method again.
    if (fitting_) return;
    fitting_ = true;
    const int n = gridModel->columnCount();
    std::vector<int> widths(n);
    std::vector<bool> hidden(n);
    for (int c = 0; c < n; ++c) {
        widths[c] = grid->columnWidth(c);
        hidden[c] = grid->isColumnHidden(c);
    }
    const int flex = desc_.flexColumn;
    const int width = qMax(flexibleColumnWidth(grid->viewport()->width(), widths, hidden, flex),
                           grid->horizontalHeader()->minimumSectionSize());
    // An unchanged width is not set again, which spares a round of resize signals.
    if (grid->columnWidth(flex) != width) grid->setColumnWidth(flex, width);
    fitting_ = false;
}

void RegisterView::fitToContent() {
    // The rows on the first screens are what the user reads; measuring every row of a large register
    // would cost more than the refresh itself.
    constexpr int kMeasuredRows = 2000;
    const int rows = qMin(gridModel->rowCount(), kMeasuredRows);
    const QFontMetrics fm(grid->font());
    // The delegate's text margins on both sides and the grid line.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2;
    const auto& columns = desc_.columns;
    for (int c = 0; c < int(columns.size()); ++c) {
        // The flexible column is left out because fitColumns() gives it the remaining width
        // afterwards.
        if (c == desc_.flexColumn || grid->isColumnHidden(c)) continue;
        // The caption is drawn bold and centred, with the margins of a bold cell.
        const int caption = boldCellWidth(grid->font(), columns[size_t(c)].header);
        int widest = 0;
        // Heading rows are passed over, so their text does not widen a column.
        for (int r = 0; r < rows; ++r)
            if (!gridModel->isHeadingRow(r))
                widest = qMax(widest, fm.horizontalAdvance(gridModel->cell(c, r)));
        // The described width is the upper limit for the contents but not for the caption. With a
        // limit of 120 and a caption of 60, contents of 88 give 88 and contents of 200 give 120; a
        // caption of 130 gives 130.
        grid->setColumnWidth(c, qMax(caption, qMin(widest + margins, columns[size_t(c)].width)));
    }
    // The totals may widen columns, so they come before the flexible column is fitted; the copy
    // comes last, when all widths are final.
    fitTotals();
    fitColumns();
    copyColumnWidths();
}

// Only the first totalsCopied columns are followed, so that number must not exceed the number of
// columns. A hidden column reports a width of 0, which is why its width is not copied.
void RegisterView::copyColumnWidths() {
    for (int c = 0; c < desc_.totalsCopied; ++c) {
        itog->setColumnHidden(c, grid->isColumnHidden(c));
        if (!grid->isColumnHidden(c)) itog->setColumnWidth(c, grid->columnWidth(c));
    }
}

// Widens columns whose total does not fit and narrows none: a total needing 75 pixels turns a
// column of 60 into 75 and leaves one of 90 alone.
void RegisterView::fitTotals() {
    std::vector<int> shown{desc_.totalsLabelColumn};
    for (const auto& [col, colour] : desc_.totalsColumns)
        shown.push_back(col);
    // The caption "Итоги:" too: it may stand over a column narrowed to short dates.
    for (int col : shown) {
        const int needed = boldCellWidth(itog->font(), itogModel->cell(col, 0));
        if (grid->columnWidth(col) < needed) grid->setColumnWidth(col, needed);
    }
    copyColumnWidths();
}

// Returns the current row's record ID, or 0 when there is nothing to act on: the button is off, no
// row is current, or the row has no positive ID. Callers stop on 0.
int RegisterView::selectedRecord(const QAbstractButton* button) const {
    if (!button->isEnabled()) return 0;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return 0;
    const qint64 id = gridModel->recordAt(current.row());
    // The model holds 64-bit IDs while the cards take an int; a larger ID gives 0 rather than a
    // truncated number that could name another record.
    return id > 0 && id <= std::numeric_limits<int>::max() ? int(id) : 0;
}

void RegisterView::newRecord(QObject* sender) {
    // ID 0 stands for no source record. The mode is the one copyRecord() passes with a real ID,
    // while editRecord() passes an empty one.
    if (card_) card_->Initialize(sender, 0, QStringLiteral("Copy"));
}

void RegisterView::editRecord(QObject* sender) {
    const int id = selectedRecord(btEdit);
    if (id <= 0) return;
    if (card_) card_->Initialize(sender, id, QString());
}

void RegisterView::copyRecord(QObject* sender) {
    const int id = selectedRecord(btCopy);
    if (id <= 0) return;
    // Asked only once a record is known to be selected, so the question does not appear for
    // nothing.
    if (!ctx_.dialogs->confirm(QStringLiteral("Создать новую запись на основе выделенной?"))) return;
    if (card_) card_->Initialize(sender, id, QStringLiteral("Copy"));
}

void RegisterView::deleteRecord() {
    const int id = selectedRecord(btDel);
    if (id <= 0) return;
    // The row is read now and stays valid until the reload at the end, because the model is not
    // changed in between.
    const int r = grid->currentIndex().row();
    const QString nl = QStringLiteral("\r\n");
    // Columns 2, 3, 4 and 8 are fixed here, so a register that uses this command needs at least
    // nine columns.
    QString question = QStringLiteral("Удалить выделенные данные?") + nl + gridModel->cell(2, r) + nl +
                       gridModel->cell(3, r) + nl + gridModel->cell(4, r) + nl + gridModel->cell(8, r);
    // The amount tells apart records that read alike.
    for (const auto& [col, colour] : desc_.totalsColumns)
        if (const QString amount = gridModel->cell(col, r); !amount.isEmpty())
            question += nl + desc_.columns[size_t(col)].header + QStringLiteral(": ") + amount +
                        QStringLiteral(" ₽");
    // "Нет" leaves the register as it is shown, filter and all.
    if (!ctx_.dialogs->confirm(question)) return;
    TDM& dm = *dm_;
    if (dm.connected()) {
        try {
            // If this throws, the neighbour is not asked for, and the reload keeps the highlight
            // on the record that could not be deleted.
            dm.deleteById(desc_.table, id);
            // The highlight goes to the next record, or to the previous one at the end.
            keepRecord(int(gridModel->neighbourRecord(r)));
        } catch (const std::exception& e) {
            dm.reportDbError(desc_.deleteTag, e);
        }
    }
    // Reloads after a failed deletion too, so the rows show what the database holds. Without a
    // connection update() shows the message.
    update(filter->text().trimmed());
}
