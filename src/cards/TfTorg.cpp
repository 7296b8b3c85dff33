/*
 * Builds the trade fee card and moves one payment between its widgets, a row of TORG and a
 * TorgValues. Editing goes through loadRecord, a new payment through prepareNew, and values()
 * gathers the fields for the save function given to the base class.
 */
#include "TfTorg.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CardWidgets.h"
#include "DataM.h"
#include "Functions.h"
#include "RecordStatements.h"

TfTorg::TfTorg(AppContext& ctx, QWidget* parent)
    : ValuesCard(ctx, parent, QStringLiteral("Сумма уплаченного торгового сбора, уменьшающая сумму налога"),
                 &TDM::saveTorg) {
    FormCreate();
}

void TfTorg::FormCreate() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeQuarterPanel());

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Creates the number and date fields and stores them in the two members passed in; the date
    // connection below depends on that.
    addDocumentRow(grid, 0, QStringLiteral("от"), fDOC_NUM, fDATE);

    fPERIOD = new QLineEdit(this);
    fPERIOD->setObjectName(QStringLiteral("fPERIOD"));
    grid->addWidget(new QLabel(QStringLiteral("Период уплаты [3]"), this), 1, 0);
    grid->addWidget(fPERIOD, 1, 1);

    fSUMM = addAmountRow(grid, 2, QStringLiteral("Уплачено [4]"), QStringLiteral("fSUMM"));
    root->addLayout(grid);

    root->addWidget(makeTaxBaseRow(QStringLiteral("Да  /")));
    root->addStretch(1);
    addSaveRow(root);

    connect(fDATE, &QDateEdit::dateChanged, this, [this] { fDATEChange(); });
    // Wide enough for the whole title beside the window's buttons.
    const QFont title = QApplication::font("QMdiSubWindowTitleBar");
    // A title 300 pixels wide needs 460, so the minimum of 540 holds; one of 450 pixels widens the
    // card to 610.
    resize(qMax(540, QFontMetrics(title).horizontalAdvance(windowTitle()) + 160), 250);
}

QWidget* TfTorg::firstField() const {
    return fDOC_NUM;
}

QDate TfTorg::quarterDate() const {
    return fDATE->date();
}

void TfTorg::prepareNew() {
    fSUMM->setExact(0);
    fDOC_NUM->clear();
}

void TfTorg::loadRecord(const Query& q) {
    fDATE->setDate(isoToDate(q.field(QStringLiteral("DATE")).asString()));
    // An unchanged date emits no signal, hence the direct call. loadQuarter follows, so the stored
    // quarter is applied last.
    fDATEChange();
    loadQuarter(q);
    fDOC_NUM->setText(q.field(QStringLiteral("DOC_NUM")).asString());
    fPERIOD->setText(q.field(QStringLiteral("PERIOD")).asString());
    fSUMM->setExact(q.field(QStringLiteral("SUMM")).asFloat());
    loadUchet(q);
}

TorgValues TfTorg::values() const {
    TorgValues v;
    v.yearId = idYEAR;
    v.kv = chosenQuarter();
    v.docNum = fDOC_NUM->text();
    v.date = fDATE->date();
    v.period = fPERIOD->text();
    v.summ = fSUMM->money();
    v.uchet = rbNBy->isChecked();
    return v;
}
