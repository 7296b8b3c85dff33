/*
 * Builds the contributions page, a row of tool buttons above a table, and fills the table on
 * request. The constructor makes the widgets and the model; update() then gets the statement for a
 * year id, runs it through the data module and lays the rows out into the model. The statement
 * text is kept, so shownStatement() tells which query the page last ran.
 */
#include "VznosView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataM.h"
#include "Dialogs.h"
#include "RegisterLayout.h"
#include "RegisterView.h"
#include "StringGridModel.h"
#include "ToolIcons.h"

VznosView::VznosView(AppContext& ctx, Windows& w, QWidget* parent) : QWidget(parent), ctx_(ctx), w_(w) {
    setObjectName(QStringLiteral("VznosLayout"));
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBarVznos"));
    toolBar->setFixedHeight(40);
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(4, 2, 6, 2);
    row->setSpacing(2);
    // The role forms the middle of the name passed on: "New" gives "btNewVznos".
    auto add = [&](ToolIcon icon, const QString& role) {
        QToolButton* b = makeToolButton(toolBar, icon, QStringLiteral("bt") + role + QStringLiteral("Vznos"));
        row->addWidget(b);
        return b;
    };
    btNewVznos = add(ToolIcon::New, QStringLiteral("New"));
    btEditVznos = add(ToolIcon::Edit, QStringLiteral("Edit"));
    btDelVznos = add(ToolIcon::Delete, QStringLiteral("Del"));
    btCopyVznos = add(ToolIcon::Copy, QStringLiteral("Copy"));
    btPrintVznos = add(ToolIcon::Print, QStringLiteral("Print"));
    btFilterVznos = add(ToolIcon::Filter, QStringLiteral("Filter"));
    btCalcVznos = add(ToolIcon::Sum, QStringLiteral("Calc"));
    btFilterVznos->hide();
    btCalcVznos->hide();
    row->addStretch(1);

    grVznos = new QTableView(this);
    grVznos->setObjectName(QStringLiteral("grVznos"));
    const std::vector<RegisterColumn> columns = vznosColumns();
    // The model takes its column count from the description, so the indexes 9 and 10 hidden below
    // mean its tenth and eleventh entries and must move with it.
    model = new StringGridModel(int(columns.size()), this);
    setUpRegisterGrid(grVznos, model, columns);
    // The two columns without a header carry the raw type and tax-base flag, not something to read.
    grVznos->setColumnHidden(9, true);
    grVznos->setColumnHidden(10, true);
    grVznos->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(grVznos, 1);
}

// Without a connection it returns before touching anything, so the earlier rows and statement
// stay.
void VznosView::update(int idYEAR) {
    TDM& dm = *w_.dm;
    if (!dm.connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    TDM::Rows q;
    try {
        shownStatement_ = vznosStatement(idYEAR);
        q = dm.select(Statement(shownStatement_));
    } catch (const std::exception& e) {
        // After a failed query an empty result takes the place of the rows, because layoutVznos
        // below dereferences q in either case.
        q = dm.noRows();
        dm.reportDbError(QStringLiteral("grVznosUpdate/OPS"), e);
    }
    layoutVznos(*q, *model);
}
