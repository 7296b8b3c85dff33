#pragma once

#include <QWidget>

#include "AppContext.h"
#include "Interfaces.h"

class QTableView;
class QToolButton;
class StringGridModel;

// The insurance contributions page (table OPS). Nothing in the program writes OPS and its menu item
// is hidden; the page exists so that it is built in the same frame as the registers. Its toolbar runs
// the income register's commands.
class VznosView : public QWidget {
    Q_OBJECT
public:
    VznosView(AppContext& ctx, Windows& w, QWidget* parent = nullptr);

    QWidget* toolBar = nullptr;
    QToolButton* btNewVznos = nullptr;
    QToolButton* btEditVznos = nullptr;
    QToolButton* btDelVznos = nullptr;
    QToolButton* btCopyVznos = nullptr;
    QToolButton* btPrintVznos = nullptr;
    QToolButton* btFilterVznos = nullptr;
    QToolButton* btCalcVznos = nullptr;
    QTableView* grVznos = nullptr;
    StringGridModel* model = nullptr;

    void update(int idYEAR);

    // The statement of the rows shown, as the last refresh ran it.
    const QString& shownStatement() const { return shownStatement_; }

private:
    QString shownStatement_;
    AppContext& ctx_;
    Windows& w_;
};
