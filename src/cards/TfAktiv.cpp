/*
 * Builds the asset card in code and moves its values between the controls, an AktivValues and a
 * stored record. The constructor lays out the form once; afterwards prepareNew() or loadRecord()
 * fills the same controls for each record, so both have to cover every field. values() reads them
 * back, and ValuesCard uses it for the snapshot taken after loading as well as for the save. The
 * calculation button passes the same values() through calcAktivSpread and returns the results to
 * the boxes, where the next save picks them up.
 */
#include "TfAktiv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "AktivCalc.h"
#include "CardWidgets.h"
#include "DataM.h"
#include "Functions.h"
#include "RecordStatements.h"

namespace {

// One line of the form: the label with its column number, the field, and a hint after it.
class FormGrid {
public:
    FormGrid(QWidget* owner, QGridLayout* grid) : owner_(owner), grid_(grid) {
        // Only the hint column stretches, so spare width goes there and not to the labels or the
        // ordinary fields.
        grid_->setColumnStretch(2, 1);
        grid_->setHorizontalSpacing(8);
    }
    // row_ moves on by one per call, so the lines stand on the form in the order of the calls. An
    // empty hint makes no label at all.
    void add(const QString& label, QWidget* field, const QString& hint = QString()) {
        grid_->addWidget(new QLabel(label, owner_), row_, 0);
        grid_->addWidget(field, row_, 1);
        if (!hint.isEmpty()) {
            auto* h = new QLabel(hint, owner_);
            h->setStyleSheet(QStringLiteral("color: #555555"));
            grid_->addWidget(h, row_, 2);
        }
        ++row_;
    }
    // A tall field (the name) takes the field and hint columns, its label stays at the top.
    void addWide(const QString& label, QWidget* field) {
        auto* l = new QLabel(label, owner_);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid_->addWidget(l, row_, 0);
        grid_->addWidget(field, row_++, 1, 1, 2);
    }
    // A line with a field and nothing else: the calculation button under the fields it reads.
    void addField(QWidget* w) { grid_->addWidget(w, row_++, 1); }

private:
    QWidget* owner_;
    QGridLayout* grid_;
    int row_ = 0;
};

// Sums and percentages alike get a box built with kMaxRecordAmount; the common minimum width keeps
// the column even.
AmountBox* box(QWidget* parent, const QString& name) {
    auto* b = new AmountBox(kMaxRecordAmount.toDouble(), parent);
    b->setObjectName(name);
    b->setMinimumWidth(150);
    return b;
}

} // namespace

// The base keeps the pointer to saveAktiv and calls it with the ID, the current values() and the
// loaded ones. FormCreate() belongs in the body because it uses the panels and rows that the
// finished base class makes.
TfAktiv::TfAktiv(AppContext& ctx, QWidget* parent)
    : ValuesCard(ctx, parent, QStringLiteral("Расход на основные средства или нематериальные активы "),
                 &TDM::saveAktiv) {
    FormCreate();
}

// The bracketed numbers in the labels are the ones the hints calculate with, for example [12] *
// [9], so a label and the hints naming it must change together.
void TfAktiv::FormCreate() {
    auto* root = new QVBoxLayout(this);
    root->addWidget(makeQuarterPanel());

    auto* grid = new QGridLayout;
    FormGrid form(this, grid);

    fName = new QPlainTextEdit(this);
    fName->setObjectName(QStringLiteral("fName"));
    fName->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the name for the next field instead of being typed into the text.
    fName->setTabChangesFocus(true);
    fName->setFixedHeight(56);
    form.addWide(QStringLiteral("Наименование [2]"), fName);

    fDATE_PAY = makeCardDateEdit(this);
    fDATE_PAY->setObjectName(QStringLiteral("fDATE_PAY"));
    form.add(QStringLiteral("Оплата [3]"), fDATE_PAY);
    fDATE_REG = new OptionalDateEdit(this);
    fDATE_REG->setObjectName(QStringLiteral("fDATE_REG"));
    form.add(QStringLiteral("Подача на гос. регистрацию [4]"), fDATE_REG);
    fDATE_USE = new OptionalDateEdit(this);
    fDATE_USE->setObjectName(QStringLiteral("fDATE_USE"));
    form.add(QStringLiteral("Ввод в эксплуатацию [5]"), fDATE_USE);

    fSTOIM = box(this, QStringLiteral("fSTOIM"));
    form.add(QStringLiteral("Первонач. стоимость [6]"), fSTOIM);
    fSROK = new QSpinBox(this);
    fSROK->setObjectName(QStringLiteral("fSROK"));
    // QSpinBox clamps to this range: a stored term of 0 would show as 1.
    fSROK->setRange(1, 100);
    fSROK->setValue(1);
    fSROK->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form.add(QStringLiteral("Срок полезного использования [7]"), fSROK, QStringLiteral("(в годах)"));
    fOSTAT = box(this, QStringLiteral("fOSTAT"));
    form.add(QStringLiteral("Остаточная стоимость [8]"), fOSTAT);

    fKVA = new QComboBox(this);
    fKVA->setObjectName(QStringLiteral("fKVA"));
    fKVA->addItems({QStringLiteral("1   (1-е полугодие ЕСХН)"), QStringLiteral("2   (2-е полугодие ЕСХН)"),
                    QStringLiteral("3"), QStringLiteral("4")});
    // Adding items to an empty combo box selects the first one. Index -1 takes that back, so the
    // number of quarters starts unchosen.
    fKVA->setCurrentIndex(-1);
    // Wide enough for the half-year choices of the agricultural tax.
    fKVA->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form.add(QStringLiteral("Количество кварталов [9]"), fKVA);
    fDOL_PER = box(this, QStringLiteral("fDOL_PER"));
    form.add(QStringLiteral("Доля за налоговый период [10]"), fDOL_PER, QStringLiteral("%"));

    btnCalc = new QPushButton(QStringLiteral("↓ Рассчитать ↓"), this);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    // Without focus a click leaves the cursor in the field being typed in, and Tab passes the
    // button by. With autoDefault off, Enter in a field does not start the calculation.
    btnCalc->setFocusPolicy(Qt::NoFocus);
    btnCalc->setAutoDefault(false);
    QFont regular = btnCalc->font();
    regular.setBold(false);
    btnCalc->setFont(regular);
    connect(btnCalc, &QPushButton::clicked, this, &TfAktiv::btnCalcClick);
    form.addField(btnCalc);

    fDOL_KVA = box(this, QStringLiteral("fDOL_KVA"));
    form.add(QStringLiteral("Доля за каждый квартал [11]"), fDOL_KVA, QStringLiteral("%   [10] / [9]"));
    fSUM_KVA = box(this, QStringLiteral("fSUM_KVA"));
    form.add(QStringLiteral("Расходы за каждый квартал [12]"), fSUM_KVA,
             QStringLiteral("[6 или 8] * [11] / 100"));
    fSUM_PER = box(this, QStringLiteral("fSUM_PER"));
    form.add(QStringLiteral("Расходы за налоговый период [13]"), fSUM_PER, QStringLiteral("[12] * [9]"));
    fSUM_PRED = box(this, QStringLiteral("fSUM_PRED"));
    form.add(QStringLiteral("Расходы за пред. налог. периоды [14]"), fSUM_PRED,
             QStringLiteral("[13] за пред. нал. пер."));
    fSUM_POSL = box(this, QStringLiteral("fSUM_POSL"));
    form.add(QStringLiteral("Для списания в послед. периоды [15]"), fSUM_POSL,
             QStringLiteral("[8] - [13] - [14]"));
    fDATE_REA = new OptionalDateEdit(this);
    fDATE_REA->setObjectName(QStringLiteral("fDATE_REA"));
    form.add(QStringLiteral("Дата выбытия / реализации [16]"), fDATE_REA);
    root->addLayout(grid);

    root->addWidget(makeTaxBaseRow(QStringLiteral("Да   /")));
    root->addStretch(1);
    addSaveRow(root);

    // Fires for a date set by code as well as by the user, but only when the date really changes;
    // loadRecord() allows for that.
    connect(fDATE_PAY, &QDateEdit::dateChanged, this, [this] { fDATEChange(); });
    fDOL_PER->setExact(100);
    resize(620, 640);
}

QWidget* TfAktiv::firstField() const {
    return fName;
}

// The payment date decides the proposed quarter; the registration, commissioning and disposal
// dates have no say in it.
QDate TfAktiv::quarterDate() const {
    return fDATE_PAY->date();
}

// Reads the controls without changing them, so it can serve the snapshot, the calculation and the
// save alike.
AktivValues TfAktiv::values() const {
    AktivValues v;
    v.yearId = idYEAR;
    v.kv = chosenQuarter();
    v.name = fName->toPlainText();
    v.datePay = fDATE_PAY->date();
    // An empty optional date leaves its member as AktivValues constructs it.
    if (!fDATE_REG->isEmpty()) v.dateReg = fDATE_REG->date();
    if (!fDATE_USE->isEmpty()) v.dateUse = fDATE_USE->date();
    if (!fDATE_REA->isEmpty()) v.dateRea = fDATE_REA->date();
    v.stoim = fSTOIM->money();
    v.srok = fSROK->value();
    v.ostat = fOSTAT->money();
    // The index counts from 0 and the quarters from 1: the third choice has index 2 and gives 3,
    // and no choice, index -1, gives 0.
    v.kva = fKVA->currentIndex() + 1;
    v.dolPer = fDOL_PER->exactValue();
    v.dolKva = fDOL_KVA->exactValue();
    v.sumKva = fSUM_KVA->exactValue();
    v.sumPer = fSUM_PER->exactValue();
    v.sumPred = fSUM_PRED->money();
    v.sumPosl = fSUM_POSL->exactValue();
    v.uchet = rbNBy->isChecked();
    return v;
}

// Calculates on a copy of the card's values and writes only to the boxes, not to the database. The
// state before the calculation is kept to tell which results it changed.
void TfAktiv::btnCalcClick() {
    AktivValues v = values();
    const AktivValues before = v;
    calcAktivSpread(v);
    // Boxes the calculation left alone keep what the user may have typed into them.
    if (v.dolKva != before.dolKva) fDOL_KVA->setExact(v.dolKva);
    // These two are set without comparing, so they show what v holds after the calculation.
    fSUM_KVA->setExact(v.sumKva);
    fSUM_PER->setExact(v.sumPer);
    if (v.sumPosl != before.sumPosl) fSUM_POSL->setExact(v.sumPosl);
}

// The card is reused, so each field left out here would show the previous record's value. The
// payment date, the quarter and the tax-base choice are not touched, as the base class has set
// them by now.
void TfAktiv::prepareNew() {
    fName->clear();
    fDATE_REG->setEmpty();
    fDATE_USE->setEmpty();
    fDATE_REA->setEmpty();
    fSTOIM->setExact(0);
    fSROK->setValue(1);
    fOSTAT->setExact(0);
    fKVA->setCurrentIndex(-1);
    // A new asset starts with its whole cost, 100 %, falling into the tax period.
    fDOL_PER->setExact(100);
    fDOL_KVA->setExact(0);
    fSUM_KVA->setExact(0);
    fSUM_PER->setExact(0);
    fSUM_PRED->setExact(0);
    fSUM_POSL->setExact(0);
}

// The payment date and the quarter come first because their order matters; the other fields do not
// depend on each other.
void TfAktiv::loadRecord(const Query& q) {
    auto text = [&q](const char* name) { return q.field(QString::fromLatin1(name)).asString(); };
    auto number = [&q](const char* name) { return q.field(QString::fromLatin1(name)).asFloat(); };
    fDATE_PAY->setDate(isoToDate(text("DATE_PAY")));
    // Called outright because dateChanged stays silent when the record has the date already shown.
    // It must come before loadQuarter(): for 10 May it proposes quarter 2, a stored 3 then
    // replaces that, and a stored 0 leaves it.
    fDATEChange();
    loadQuarter(q);
    fName->setPlainText(text("NAME"));
    auto loadDate = [&text](OptionalDateEdit* e, const char* name) {
        // Emptied first, so a blank column does not keep the date of the record shown before.
        e->setEmpty();
        const QString t = text(name);
        if (!t.trimmed().isEmpty()) e->setDate(isoToDate(t));
    };
    loadDate(fDATE_REG, "DATE_REG");
    loadDate(fDATE_USE, "DATE_USE");
    loadDate(fDATE_REA, "DATE_REA");
    fSTOIM->setExact(number("STOIM"));
    fSROK->setValue(int(q.field(QStringLiteral("SROK")).asInteger()));
    fOSTAT->setExact(number("OSTAT"));
    const qint64 kva = q.field(QStringLiteral("KVA")).asInteger();
    // Reverses the step in values(): 4 selects index 3, while 0 or 7 selects nothing.
    fKVA->setCurrentIndex(kva >= 1 && kva <= 4 ? int(kva) - 1 : -1);
    fDOL_PER->setExact(number("DOL_PER"));
    fDOL_KVA->setExact(number("DOL_KVA"));
    fSUM_KVA->setExact(number("SUM_KVA"));
    fSUM_PER->setExact(number("SUM_PER"));
    fSUM_PRED->setExact(number("SUM_PRED"));
    fSUM_POSL->setExact(number("SUM_POSL"));
    loadUchet(q);
}
