#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"
#include <memory>

#include "SpravLogic.h"

class FilterDelay;
class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class StringGridModel;
class TDM;

// The reference list window: clients, operations, bases and books, managed mostly from the
// keyboard; opened by the income card it is that card's picker.
class TfSprav : public QDialog, public ISpravList {
    Q_OBJECT
public:
    // What the list uses of the others; handed over by Program once every window exists.
    struct Links {
        TDM* dm = nullptr;
        // The window the list stands beside and returns to.
        QWidget* mainWindow = nullptr;
        // The income card, which the list picks entries for when it opens it.
        IPickTarget* picker = nullptr;
        IRowCard* bookCard = nullptr;
        IRowCard* entryCard = nullptr;
    };

    TfSprav(AppContext& ctx, QWidget* parent = nullptr);
    void link(const Links& links) { links_ = links; }
    QWidget* widget() override { return this; }
    void open(TSpravType mode, QWidget* owner) override;
    TSpravType spravType() const override { return fSpravType; }
    void FormShow() override;
    void keepEntry(int id) override { keepEntry_ = id; }

    TSpravType fSpravType = TSpravType::stClient;
    bool pickMode() const { return pickMode_; }
    // The list logic, made at first use: the data module does not exist when this window is made.
    SpravLogic& logic();

    // Grid column indexes.
    enum Column { StringColumn1 = 0, StringColumn2 = 1, StringColumn3 = 2, idSpravCol = 3 };

    void grSpravUpdate(const QString& filter);
    void UpdateSpravColWidth();
    void FormKeyUp(int key);
    void grSpravSelectCell();
    void grSpravCellDblClick(int row);
    void filterSpravKeyUp(int key);
    void btClearFilterSpravClick();
    void acNewRowExecute();
    void acEditRowExecute();
    void acDelRowExecute();
    // The book choice's "Восстановить из копии": a copy chosen from db/backup/ replaces the data.
    void acRestoreCopyExecute();
    // The row the key and delete commands act on; -1 when none is selected.
    int selectedRow() const;

    StringGridModel* grid = nullptr;

    void done(int result) override;

signals:
    // Tab made another book the active one.
    void activeBookChanged();
    // The book choice closed: the records shown may belong to another book now.
    void bookChoiceClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The controls, named as here ("filterSprav", "grSprav", "btRestoreCopy", …); the key hint unnamed.
    QAction* acNewRow = nullptr;
    QAction* acEditRow = nullptr;
    QAction* acDelRow = nullptr;
    QAction* acRestoreCopy = nullptr;
    QToolButton* btNew = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDel = nullptr;
    QToolButton* btRestoreCopy = nullptr;
    QLineEdit* filterSprav = nullptr;
    QToolButton* btClearFilterSprav = nullptr;
    QTableView* grSprav = nullptr;
    QLabel* Label1 = nullptr;
    FilterDelay* filterDelay_ = nullptr;
    void FormCreate();
    void FormClose();
    void selectRow(int row);
    AppContext& ctx_;
    Links links_;
    std::unique_ptr<SpravLogic> logic_;
    bool pickMode_ = false;
    // A Tab release counts only when its press reached the grid, not when the press moved the
    // focus into the grid from the filter box.
    bool tabPressedInGrid_ = false;
    bool widthUpdating_ = false;
    int keepEntry_ = 0;
};
