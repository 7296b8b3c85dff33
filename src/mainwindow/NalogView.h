#pragma once

#include <QWidget>

#include "AppContext.h"

class QAction;
class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;
struct BookTax;
class TDM;

// The page "Налог": the active book's tax of the simplified system, the cumulative periods as rows
// and every step of the calculation as a column, with the deadlines, the warnings and the note on
// the days off the program cannot know.
class NalogView : public QWidget {
    Q_OBJECT
public:
    NalogView(AppContext& ctx, QWidget* parent = nullptr);
    // The data module the page reads, made after the window; given once it exists.
    void setDataModule(TDM* dm) { dm_ = dm; }

    QStandardItemModel* model = nullptr;

    // A click on the print button ("btPrintNalog") triggers `action`.
    void bindPrint(QAction* action);

    // Recalculates from the database; false (after the message) when it could not.
    bool update();
    // The status bar's text for the nearest payment still ahead; empty when none.
    QString nearestDeadline() const { return nearest_; }

signals:
    // "Настройки налога…": the settings live in the book card.
    void settingsRequested();

private:
    QWidget* toolBar = nullptr;
    QToolButton* btPrintNalog = nullptr;
    QToolButton* btSettingsNalog = nullptr;
    QLabel* lblSettings = nullptr;
    QTableView* grNalog = nullptr;
    QLabel* lblDeclaration = nullptr;
    QLabel* lblWarnings = nullptr;
    QLabel* lblNotice = nullptr;
    void show(const BookTax& tax);
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    QString nearest_;
};
