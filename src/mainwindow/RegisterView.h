#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "AppContext.h"
#include "Interfaces.h"
#include "RegisterLayout.h"
#include "RegisterSearch.h"

class QAbstractButton;
class QAbstractItemModel;
class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;
class FilterDelay;
class RegisterModel;
class StringGridModel;
class TDM;

// One register page of the main window (income and expenses, assets or trade fees): the toolbar with
// the filter box, the register grid and its one-row totals grid. The three pages differ only by their
// RegisterDesc; their controls are named after the page ("btNewDohod", "grAktiv", "filterTorg").
class RegisterView : public QWidget {
    Q_OBJECT
public:
    RegisterView(const RegisterDesc& desc, AppContext& ctx, QWidget* parent = nullptr);
    // The data module the register reads, made after the window; given once it exists.
    void setDataModule(TDM* dm) { dm_ = dm; }
    // The card that creates, edits and copies this register's records.
    void setCard(IRecordCard* card) { card_ = card; }

    const RegisterDesc& desc() const { return desc_; }

    RegisterModel* gridModel = nullptr;
    StringGridModel* itogModel = nullptr;

    // The toolbar's commands; Import is on the income page only. A click on the command's button
    // ("btNewDohod", …) triggers `action`.
    enum class Tool { New, Edit, Del, Copy, Print, Import, Filter, Calc };
    void bindTool(Tool tool, QAction* action);
    // Shows the calculation button with its text and hint.
    void offerCalc(const QString& text, const QString& hint);
    void focusFilter();
    void focusGrid();
    // Reloads with the record `id` just saved as the current row: under the filter the box shows,
    // or, when the record does not pass it, with the filter emptied.
    void showSaved(int id);
    // The income page's clear button comes alive when the page is first shown.
    void setClearFilterEnabled(bool on);
    // Chooses "Все" in the type filter without reloading the register.
    void showAllTypesQuietly();

    // Rebuilds both grids from the database; the current record stays current when it is still shown.
    void update(const QString& filterText);
    // Narrows the records the last update read to those the filter text finds. A register of more
    // than kInlineSearch records is searched on a worker thread: the rows shown change once it is
    // done, and the window keeps answering meanwhile (searching() tells).
    void applyFilter(const QString& filterText);
    static constexpr int kInlineSearch = 20000;
    bool searching() const { return search_.busy(); }
    // Runs the filter typed so far at once instead of after the pause.
    void filterNow();
    FilterDelay* filterDelay = nullptr;
    // The record that the next reload makes current instead (one just saved, or the neighbour of
    // one just deleted).
    void keepRecord(int id) { keepRecord_ = id; }
    // Selects the rows of the records `ids` (ascending), the first of them current and in view; a
    // filter that would hide some of them is cleared first.
    void markRecords(const std::vector<qint64>& ids);
    void filterKeyUp(int key);
    void clearFilterClick();
    void typeChange();
    void selectCell();
    // This page's share of the width fit: the flexible column takes what the others leave.
    void fitColumns();
    // Each column but the flexible one as wide as its widest text among the first rows: the caption
    // at least, the layout's width at most; the flexible column then takes the rest.
    void fitToContent();
    // The totals grid's columns take the widths of the register grid's.
    void copyColumnWidths();
    // Widens a sum's column in both grids when its total would not fit.
    void fitTotals();

    // The record of the current row when `button` is enabled and the row is a record, else 0.
    int selectedRecord(const QAbstractButton* button) const;
    void newRecord(QObject* sender);
    void editRecord(QObject* sender);
    void copyRecord(QObject* sender);
    void deleteRecord();

signals:
    void columnsResized();
    void cellDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* toolBar = nullptr;
    QToolButton* btNew = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDel = nullptr;
    QToolButton* btCopy = nullptr;
    QToolButton* btPrint = nullptr;
    QToolButton* btImport = nullptr; // the income page only
    QToolButton* btFilter = nullptr;
    QToolButton* btCalc = nullptr;
    QComboBox* filterDR = nullptr; // the income page only
    QLineEdit* filter = nullptr;
    QToolButton* btClearFilter = nullptr;
    QTableView* grid = nullptr;
    QTableView* itog = nullptr;
    void buildToolBar();
    void buildGrids();
    void placeClearButton();
    const RegisterDesc& desc_;
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    IRecordCard* card_ = nullptr;
    QString typeShown() const;
    // Shows the records the filter finds; the record to keep current, else the row and column given.
    void applyFilterKeeping(const QString& filterText, int keepRow, int keepColumn);
    // Shows the records of keys_ at `shown` with their totals, keeping a row current as above.
    void showRecords(std::vector<int> shown, qint64 keep, int keepRow, int keepColumn);
    bool fitting_ = false;
    int keepRecord_ = 0;
    // What the last update read: the records in display order.
    RegisterKeys keys_;
    bool loaded_ = false;
    RegisterSearch search_{this};
};

// The grid settings every register page shares (also the contributions page).
void setUpRegisterGrid(QTableView* grid, QAbstractItemModel* model,
                       const std::vector<RegisterColumn>& columns);
// The captions and alignments of a string grid shown by such a grid.
void describeColumns(StringGridModel* model, const std::vector<RegisterColumn>& columns);
