/*
 * Builds the card for one income or expense row and moves its values between the widgets, a
 * database row and a DohodValues. On a new record the type gates everything else: the body and the
 * save button stay disabled until a radio button is checked, and typeGroup_ passes that choice to
 * rbDChange. The pickers are opened with the card as their target and answer through the setPicked
 * methods, so setLists must have been called by then. prepareNew and loadRecord fill the fields,
 * values() reads them back, and FormClose returns the card to the undecided state.
 */
#include "TfDohod.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "CardWidgets.h"
#include "DataM.h"
#include "Functions.h"
#include "RecordStatements.h"

namespace {

QToolButton* pickerButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("⋯"));
    b->setToolTip(hint);
    // Tab reaches the button, but a click on it leaves the focus in the field being edited.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

ClickPanel* typePanel(QWidget* parent, const QString& name, QRadioButton* rb) {
    auto* p = new ClickPanel(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setCursor(Qt::PointingHandCursor);
    auto* lay = new QHBoxLayout(p);
    lay->setContentsMargins(10, 6, 10, 6);
    // The radio button arrives without a parent; from here the panel owns it.
    rb->setParent(p);
    lay->addWidget(rb);
    lay->addStretch(1);
    return p;
}

} // namespace

TfDohod::TfDohod(AppContext& ctx, QWidget* parent)
    : ValuesCard(ctx, parent, QStringLiteral("Доход / расход"), &TDM::saveDohod) {
    FormCreate();
}

void TfDohod::FormCreate() {
    auto* root = new QVBoxLayout(this);

    rbD = new QRadioButton(QStringLiteral("Доход"));
    rbD->setObjectName(QStringLiteral("rbD"));
    rbR = new QRadioButton(QStringLiteral("Расход"));
    rbR->setObjectName(QStringLiteral("rbR"));
    auto* types = new QHBoxLayout;
    Panel1 = typePanel(this, QStringLiteral("Panel1"), rbD);
    Panel2 = typePanel(this, QStringLiteral("Panel2"), rbR);
    types->addWidget(Panel1, 1);
    types->addWidget(Panel2, 1);
    root->addLayout(types);
    // The two choices sit in separate panels, so only a group keeps them exclusive.
    typeGroup_ = new QButtonGroup(this);
    typeGroup_->addButton(rbD, 1);
    typeGroup_->addButton(rbR, 2);
    // Switching the type toggles two buttons, one off and one on. Reacting to the "on" half alone
    // runs rbDChange once per switch.
    connect(typeGroup_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) rbDChange();
    });
    // Checking a button that is already checked toggles nothing, so a second click on the same
    // panel does not reach rbDChange.
    connect(Panel1, &ClickPanel::clicked, this, [this] { rbD->setChecked(true); });
    connect(Panel2, &ClickPanel::clicked, this, [this] { rbR->setChecked(true); });

    MainLayout = new QWidget(this);
    MainLayout->setObjectName(QStringLiteral("MainLayout"));
    auto* main = new QVBoxLayout(MainLayout);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(makeQuarterPanel());

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    fDOC_NUM = new QLineEdit(MainLayout);
    fDOC_NUM->setObjectName(QStringLiteral("fDOC_NUM"));
    fDATE = makeCardDateEdit(MainLayout);
    fDATE->setObjectName(QStringLiteral("fDATE"));
    auto* docRow = new QHBoxLayout;
    docRow->addWidget(fDOC_NUM, 1);
    docRow->addWidget(new QLabel(QStringLiteral("от"), MainLayout));
    docRow->addWidget(fDATE);
    grid->addWidget(new QLabel(QStringLiteral("Документ №"), MainLayout), 0, 0);
    // Spans columns 1 and 2, because column 2 holds the picker buttons of the client and operation
    // rows below.
    grid->addLayout(docRow, 0, 1, 1, 2);

    fSUMM = new AmountBox(kMaxRecordAmount.toDouble(), MainLayout);
    fSUMM->setObjectName(QStringLiteral("fSUMM"));
    fSUMM->setMinimumWidth(150);
    auto* sumRow = new QHBoxLayout;
    sumRow->addWidget(fSUMM);
    sumRow->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("Сумма"), MainLayout), 1, 0);
    grid->addLayout(sumRow, 1, 1, 1, 2);

    fCLIENT = new QLineEdit(MainLayout);
    fCLIENT->setObjectName(QStringLiteral("fCLIENT"));
    // Read-only, so the text comes from a pick or a loaded row and not from typing.
    fCLIENT->setReadOnly(true);
    btGetClient = pickerButton(MainLayout, QStringLiteral("btGetClient"), QStringLiteral("Выбрать клиента"));
    grid->addWidget(new QLabel(QStringLiteral("Клиент"), MainLayout), 2, 0);
    grid->addWidget(fCLIENT, 2, 1);
    grid->addWidget(btGetClient, 2, 2);

    fOPER = new QLineEdit(MainLayout);
    fOPER->setObjectName(QStringLiteral("fOPER"));
    fOPER->setReadOnly(true);
    btGetOper = pickerButton(MainLayout, QStringLiteral("btGetOper"), QStringLiteral("Выбрать операцию"));
    grid->addWidget(new QLabel(QStringLiteral("Операция"), MainLayout), 3, 0);
    grid->addWidget(fOPER, 3, 1);
    grid->addWidget(btGetOper, 3, 2);
    main->addLayout(grid);

    auto* osnHead = new QHBoxLayout;
    osnHead->addWidget(new QLabel(QStringLiteral("Основание:"), MainLayout));
    osnHead->addStretch(1);
    btGetOsn = pickerButton(MainLayout, QStringLiteral("btGetOsn"), QStringLiteral("Выбрать основание"));
    osnHead->addWidget(btGetOsn);
    main->addLayout(osnHead);
    fOSNOV = new QPlainTextEdit(MainLayout);
    fOSNOV->setObjectName(QStringLiteral("fOSNOV"));
    fOSNOV->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next field instead of putting a tab character into the text.
    fOSNOV->setTabChangesFocus(true);
    fOSNOV->setMinimumHeight(70);
    main->addWidget(fOSNOV, 1);

    main->addWidget(makeTaxBaseRow(QStringLiteral("Да  /")));
    root->addWidget(MainLayout, 1);

    addSaveRow(root);

    connect(fDATE, &QDateEdit::dateChanged, this, [this] { fDATEChange(); });
    connect(btGetClient, &QToolButton::clicked, this, &TfDohod::btGetClientClick);
    connect(btGetOper, &QToolButton::clicked, this, &TfDohod::btGetOperClick);
    connect(btGetOsn, &QToolButton::clicked, this, &TfDohod::btGetOsnClick);

    resize(470, 440);
    // MainLayout and btnSave must both exist by now, hence the place at the end.
    setMainEnabled(false);
}

// The enabled state of MainLayout doubles as the sign that the type is settled: rbDChange and
// firstField both read it.
void TfDohod::setMainEnabled(bool on) {
    MainLayout->setEnabled(on);
    btnSave->setEnabled(on);
}

// False means either an expense or no choice yet; values() tells the two apart with typeChosen.
bool TfDohod::incomeChosen() const {
    return rbD->isChecked();
}

void TfDohod::setPickedClient(const QString& nik) {
    fCLIENT->setText(nik);
}

void TfDohod::setPickedOper(const QString& nik) {
    fOPER->setText(nik);
}

// Replaces the whole text, then leaves the cursor at its end so that the user can go on typing.
void TfDohod::setPickedOsnov(const QString& text) {
    fOSNOV->setPlainText(text);
    fOSNOV->setFocus();
    fOSNOV->moveCursor(QTextCursor::End);
}

// The pickers open by themselves just once per new record: the body is still disabled at the first
// choice and enabled at later ones. Changing from income to expense afterwards therefore keeps the
// picked client and operation.
void TfDohod::rbDChange() {
    const bool first = idDBrow <= 0 && !MainLayout->isEnabled();
    if (first) {
        btGetClientClick();
        btGetOperClick();
    }
    // Has to come before the focus call, since Qt does not give the focus to a disabled widget.
    setMainEnabled(true);
    if (first) fDOC_NUM->setFocus();
}

void TfDohod::btGetClientClick() {
    lists_->open(TSpravType::stClient, this);
}

void TfDohod::btGetOperClick() {
    lists_->open(TSpravType::stOper, this);
}

void TfDohod::btGetOsnClick() {
    lists_->open(TSpravType::stOsnov, this);
}

// A new record starts with its type; an opened one with its document.
QWidget* TfDohod::firstField() const {
    return MainLayout->isEnabled() ? static_cast<QWidget*>(fDOC_NUM) : rbD;
}

QDate TfDohod::quarterDate() const {
    return fDATE->date();
}

// The date is not reset here, so it stays as the card last held it. The type is cleared in
// FormClose.
void TfDohod::prepareNew() {
    fCLIENT->clear();
    fOPER->clear();
    fDOC_NUM->clear();
    fOSNOV->clear();
    fSUMM->setExact(0);
}

void TfDohod::loadRecord(const Query& q) {
    // Must precede the radio buttons: checking one runs rbDChange, which would take a still
    // disabled body without a row id for a new record and open the pickers.
    setMainEnabled(true);
    const QString type = q.field(QStringLiteral("TYPE")).asString();
    if (type == QStringLiteral("+"))
        rbD->setChecked(true);
    else if (type == QStringLiteral("-"))
        rbR->setChecked(true);
    fDATE->setDate(isoToDate(q.field(QStringLiteral("DATE")).asString()));
    // Called directly because setDate emits no dateChanged when the field already shows that day.
    fDATEChange();
    // Comes after the date steps, so that the quarter stored in the row has the last word.
    loadQuarter(q);
    fCLIENT->setText(q.field(QStringLiteral("CLIENT")).asString());
    fOPER->setText(q.field(QStringLiteral("OPER")).asString());
    fDOC_NUM->setText(q.field(QStringLiteral("DOC_NUM")).asString());
    fSUMM->setExact(q.field(QStringLiteral("SUMM")).asFloat());
    fOSNOV->setPlainText(q.field(QStringLiteral("OSNOV")).asString());
    loadUchet(q);
}

DohodValues TfDohod::values() const {
    DohodValues v;
    v.yearId = idYEAR;
    v.kv = chosenQuarter();
    v.income = rbD->isChecked();
    // Needed beside income, which is false both for an expense and for a card with no type chosen.
    v.typeChosen = rbD->isChecked() || rbR->isChecked();
    v.client = fCLIENT->text();
    v.oper = fOPER->text();
    v.date = fDATE->date();
    v.docNum = fDOC_NUM->text();
    v.summ = fSUMM->money();
    v.osnov = fOSNOV->toPlainText();
    v.uchet = rbNBy->isChecked();
    return v;
}

void TfDohod::FormClose() {
    // Unchecking sends toggles with "on" false, which the group's handler ignores, so rbDChange
    // does not enable the body again.
    uncheckAll(typeGroup_);
    setMainEnabled(false);
    RecordCard::FormClose();
}
