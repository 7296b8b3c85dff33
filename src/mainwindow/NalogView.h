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

// The page "Налог": the active book's tax of the simplified system. The answer first — what to pay
// or set off per period and by when, the notices to file (their fields to copy), the declaration's
// deadline — then the table of steps: the cumulative periods as rows and every step of the
// calculation as a column, for those who check; the warnings and the note on the days off the
// program cannot know. Without tax settings saved for the book it calculates nothing and says so.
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
    // The fields of every notice shown, as "Копировать уведомления" puts them on the clipboard.
    QString noticesText() const { return noticesText_; }

signals:
    // "Настройки налога…": the settings live on the book card's page "Налог".
    void settingsRequested();

private:
    QWidget* toolBar = nullptr;
    QToolButton* btPrintNalog = nullptr;
    QToolButton* btSettingsNalog = nullptr;
    QLabel* lblSettings = nullptr;
    QWidget* missingSettings = nullptr;
    QLabel* lblMissingSettings = nullptr;
    QToolButton* btOpenSettings = nullptr;
    QLabel* lblAnswer = nullptr;
    QWidget* notices = nullptr;
    QLabel* lblNotices = nullptr;
    QToolButton* btCopyNotices = nullptr;
    QTableView* grNalog = nullptr;
    QLabel* lblWarnings = nullptr;
    QLabel* lblNotice = nullptr;
    void show(const BookTax& tax);
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    QString nearest_;
    QString noticesText_;
};
