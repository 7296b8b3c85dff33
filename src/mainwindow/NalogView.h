#pragma once

#include <QWidget>

#include "AppContext.h"
#include "Interfaces.h"

class QLabel;
class QStandardItemModel;
class QTableView;
class QToolButton;
struct BookTax;

// The page "Налог": the active book's tax of the simplified system, the cumulative periods as rows
// and every step of the calculation as a column, with the deadlines, the warnings and the note on
// the days off the program cannot know.
class NalogView : public QWidget {
    Q_OBJECT
public:
    NalogView(AppContext& ctx, Windows& w, QWidget* parent = nullptr);

    QWidget* toolBar = nullptr;
    QToolButton* btPrintNalog = nullptr;
    QToolButton* btSettingsNalog = nullptr;
    QLabel* lblSettings = nullptr;
    QTableView* grNalog = nullptr;
    QStandardItemModel* model = nullptr;
    QLabel* lblDeclaration = nullptr;
    QLabel* lblWarnings = nullptr;
    QLabel* lblNotice = nullptr;

    // Recalculates from the database; false (after the message) when it could not.
    bool update();
    // The status bar's text for the nearest payment still ahead; empty when none.
    QString nearestDeadline() const { return nearest_; }

private:
    void show(const BookTax& tax);
    AppContext& ctx_;
    Windows& w_;
    QString nearest_;
};
