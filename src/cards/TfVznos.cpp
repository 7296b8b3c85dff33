/*
 * Builds the card for one insurance contribution payment and moves it between the widgets, a row
 * of OPS and a VznosValues. The payment date and the year the payment is for are separate fields;
 * the first supplies a default for the second. prepareNew and loadRecord fill the card, and
 * values() reads it back for saving.
 */
#include "TfVznos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "CardWidgets.h"
#include "ContributionProposal.h"
#include "DataM.h"
#include "Functions.h"
#include "Query.h"
#include "RecordStatements.h"
#include "TaxFigures.h"

TfVznos::TfVznos(AppContext& ctx, QWidget* parent)
    : ValuesCard(ctx, parent, QStringLiteral("Уплаченные страховые взносы"), &TDM::saveVznos) {
    FormCreate();
}

void TfVznos::FormCreate() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeQuarterPanel());

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    addDocumentRow(grid, 0, QStringLiteral("уплачено"), fDOC_NUM, fDATE);

    fTYPE = new QComboBox(this);
    fTYPE->setObjectName(QStringLiteral("fTYPE"));
    // Each item pairs the text shown with a stored code. loadRecord searches by the code and
    // values() returns it, so the wording can change without touching saved rows.
    fTYPE->addItem(contributionKindText(ContributionKind::Fixed), contribution::kFixed);
    fTYPE->addItem(contributionKindText(ContributionKind::OnePercent), contribution::kOnePercent);
    fTYPE->addItem(contributionKindText(ContributionKind::Employees), contribution::kEmployees);
    fPERIOD = new QSpinBox(this);
    fPERIOD->setObjectName(QStringLiteral("fPERIOD"));
    // The spin box pulls values outside this range to its nearest end: a stored 1999 would show as
    // 2000.
    fPERIOD->setRange(2000, 2099);
    fPERIOD->setAlignment(Qt::AlignCenter);
    fPERIOD->setFixedWidth(80);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(fTYPE, 1);
    kindRow->addWidget(new QLabel(QStringLiteral("за"), this));
    kindRow->addWidget(fPERIOD);
    kindRow->addWidget(new QLabel(QStringLiteral("год"), this));
    grid->addWidget(new QLabel(QStringLiteral("Взносы"), this), 1, 0);
    grid->addLayout(kindRow, 1, 1);

    fOPS = addAmountRow(grid, 2, QStringLiteral("Сумма"), QStringLiteral("fOPS"));
    root->addLayout(grid);

    root->addWidget(makeTaxBaseRow(QStringLiteral("Да  /")));
    root->addStretch(1);
    addSaveRow(root);

    connect(fDATE, &QDateEdit::dateChanged, this, [this] { fDATEChange(); });
    resize(540, 260);
}

QWidget* TfVznos::firstField() const {
    return fDOC_NUM;
}

QDate TfVznos::quarterDate() const {
    return fDATE->date();
}

// The date and the kind are left as they were; the year is taken from that date.
void TfVznos::prepareNew() {
    fOPS->setExact(0);
    fDOC_NUM->clear();
    // A payment is usually for the year it is paid in; the 1 % for the year before.
    fPERIOD->setValue(fDATE->date().year());
}

void TfVznos::loadRecord(const Query& q) {
    fDATE->setDate(isoToDate(q.field(QStringLiteral("DATE")).asString()));
    fDATEChange();
    loadQuarter(q);
    fDOC_NUM->setText(q.field(QStringLiteral("DOC_NUM")).asString());
    // Empty or unreadable text converts to 0, and the payment's own year then stands in: an empty
    // PERIOD with a date in 2024 gives 2024. The date must therefore be loaded first.
    const int year = q.field(QStringLiteral("PERIOD")).asString().trimmed().toInt();
    fPERIOD->setValue(year > 0 ? year : fDATE->date().year());
    // findData returns -1 for an unknown code, and the first kind is then selected.
    const int kind = fTYPE->findData(q.field(QStringLiteral("TYPE")).asString());
    fTYPE->setCurrentIndex(kind >= 0 ? kind : 0);
    fOPS->setExact(q.field(QStringLiteral("OPS")).asFloat());
    loadUchet(q);
}

VznosValues TfVznos::values() const {
    VznosValues v;
    v.yearId = idYEAR;
    v.kv = chosenQuarter();
    v.date = fDATE->date();
    v.docNum = fDOC_NUM->text();
    v.forYear = fPERIOD->value();
    v.kind = fTYPE->currentData().toString();
    v.amount = fOPS->money();
    v.uchet = rbNBy->isChecked();
    return v;
}
