/*
 * Builds the card of a book with two tabs, the book itself and its tax settings, and moves them
 * between the controls and a BookRecord and a TaxSettings. openRowOnPage() stores the ID and runs
 * the card modally; showEvent() then has FormShow() put in the defaults of a new book or load a
 * stored one. Change handlers derive some fields from others, and loading_ holds that back while
 * code fills the controls. A save checks the dates and the tax page, writes the book, then its tax
 * settings, and closes; a refusal at any step leaves the card open with its input.
 */
#include "TfBook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "CardFrame.h"
#include "CardWidgets.h"
#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "TaxRules.h"
#include "TypedDate.h"

namespace {

QLabel* label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// The form in which the record's dates are written and read back: 5 March 2024 is 05.03.2024.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// An empty field gives an empty text, which setDateFieldText() turns back into an empty field.
QString dateFieldText(const OptionalDateEdit* edit) {
    return edit->isEmpty() ? QString() : edit->date().toString(kDateFormat);
}

// A plain date field has no empty state, so this one gives a date each time.
QString dateFieldText(const QDateEdit* edit) {
    return edit->date().toString(kDateFormat);
}

// Text that is no date in kDateFormat empties the field, be it blank or an impossible day such as
// 31.02.2024.
void setDateFieldText(OptionalDateEdit* edit, const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), kDateFormat);
    if (d.isValid())
        edit->setDate(d);
    else
        edit->setEmpty();
}

// Only the controls are made here; the data comes at each showing, and dm_ has to be set by then.
TfBook::TfBook(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    FormCreate();
}

void TfBook::FormCreate() {
    setWindowTitle(QStringLiteral("Карточка книги"));

    fNAME = new QLineEdit(QStringLiteral("КУДИР УСН"), this);
    // A name of the usual length with its year shows whole.
    fNAME->setMinimumWidth(fNAME->fontMetrics().horizontalAdvance(QStringLiteral("КУДИР УСН 2024")) + 14);
    fYEAR = new QSpinBox(this);
    fYEAR->setRange(2020, 2099);
    fYEAR->setValue(2020);
    fYEAR->setAlignment(Qt::AlignCenter);
    fYEAR->setFixedWidth(72);
    fDATE = makeCardDateEdit(this);
    // Connected after the first value is set, because the handler writes to fDATE and to the ten
    // loss years, and those boxes are made further down.
    connect(fYEAR, &QSpinBox::valueChanged, this, &TfBook::fYEARChange);

    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Книга"), this));
    head->addWidget(fNAME, 1);
    head->addWidget(label(QStringLiteral("на"), this));
    head->addWidget(fYEAR);
    head->addWidget(label(QStringLiteral("г.  открыта"), this));
    head->addWidget(fDATE);

    fR1S030 = new AmountBox(kMaxRecordAmount.toDouble(), this);
    fR1S030->setFixedWidth(130);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(label(QStringLiteral("Справка к Разделу I, стр. 030"), this));
    r1->addStretch(1);
    r1->addWidget(fR1S030);

    // Section III: ten lines in two columns, each the year it speaks of and its loss.
    auto* section3 = new QGroupBox(this);
    auto* s3 = new QHBoxLayout(section3);
    s3->setContentsMargins(8, 6, 8, 6);
    auto* s3Label = label(QStringLiteral("Раздел III,\nстр. 020 - 110"), section3);
    s3Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    s3->addWidget(s3Label);
    auto* pairs = new QGridLayout;
    pairs->setHorizontalSpacing(4);
    pairs->setVerticalSpacing(4);
    for (int i = 0; i < 10; ++i) {
        // The line number is padded to three digits, so 20 reads 020.
        const QString line = QStringLiteral("стр. %1").arg(bookLine(i), 3, 10, QLatin1Char('0'));
        fG[i] = new QSpinBox(section3);
        fG[i]->setRange(0, 3000);
        // The user cannot type these years; they come from fYEARChange() or from the stored
        // record, since setValue() works on a disabled box too.
        fG[i]->setReadOnly(true);
        fG[i]->setEnabled(false);
        fG[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        fG[i]->setAlignment(Qt::AlignCenter);
        fG[i]->setFixedWidth(48);
        fG[i]->setToolTip(line);
        fS[i] = new AmountBox(kMaxRecordAmount.toDouble(), section3);
        fS[i]->setToolTip(line);
        // The first five lines fill the left pair of columns and the rest the right one: i = 7
        // gives row 2 and column 3, with the loss in column 4.
        const int row = i % 5;
        const int col = i < 5 ? 0 : 3;
        pairs->addWidget(fG[i], row, col);
        pairs->addWidget(fS[i], row, col + 1);
    }
    // Column 2 holds nothing and only parts the two halves; the loss columns 1 and 4 share the
    // spare width.
    pairs->setColumnMinimumWidth(2, 12);
    pairs->setColumnStretch(1, 1);
    pairs->setColumnStretch(4, 1);
    s3->addLayout(pairs, 1);

    // The region and territory of a patent are kept but not shown.
    fSUBRF = new QLineEdit(this);
    fOKATO = new QLineEdit(this);
    // setRecord() fills these boxes and record() reads them, so their stored text goes through a
    // save unchanged.
    fSUBRF->hide();
    fOKATO->hide();

    fPATENT = new QLineEdit(this);
    fDATE_S = new OptionalDateEdit(this);
    fDATE_E = new OptionalDateEdit(this);
    fDATE_S->setFixedWidth(140);
    fDATE_E->setFixedWidth(140);
    // The check box is watched along with the date, because ticking it can bring a start date into
    // force without the date itself changing.
    connect(fDATE_S->edit(), &QDateEdit::dateChanged, this, &TfBook::fDATE_SChange);
    connect(fDATE_S->check(), &QCheckBox::toggled, this, &TfBook::fDATE_SChange);
    auto* patent = new QGridLayout;
    patent->setHorizontalSpacing(6);
    patent->addWidget(label(QStringLiteral("Патент №"), this), 0, 0);
    patent->addWidget(fPATENT, 0, 1, 1, 4);
    patent->addWidget(label(QStringLiteral("на срок  с"), this), 1, 0);
    patent->addWidget(fDATE_S, 1, 1);
    patent->addWidget(label(QStringLiteral("по"), this), 1, 2);
    patent->addWidget(fDATE_E, 1, 3);
    patent->setColumnStretch(4, 1);

    fOPB = new AmountBox(kMaxRecordAmount.toDouble(), this);
    fOPB->setFixedWidth(130);
    auto* opb = new QHBoxLayout;
    opb->addWidget(label(QStringLiteral("Остаток на начало для \"Доходы и расходы\""), this));
    opb->addStretch(1);
    opb->addWidget(fOPB);

    fDEFAULT = new QCheckBox(QStringLiteral("Сделать активной по умолчанию"), this);
    fDEFAULT->setChecked(true);

    auto* bookPage = new QWidget(this);
    auto* fields = new QVBoxLayout(bookPage);
    fields->setContentsMargins(12, 12, 12, 10);
    fields->setSpacing(8);
    fields->addLayout(head);
    fields->addLayout(r1);
    fields->addWidget(section3);
    fields->addSpacing(4);
    fields->addLayout(patent);
    fields->addSpacing(4);
    fields->addLayout(opb);
    fields->addWidget(fDEFAULT);
    fields->addStretch(1);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->setDocumentMode(true);
    pages->addTab(bookPage, QStringLiteral("Книга"));
    // btnSaveClick() turns to this tab by its index 1, and openRowOnPage() finds tabs by their
    // titles, so the order and the wording both matter.
    pages->addTab(makeTaxPage(), QStringLiteral("Налог"));
    auto* all = new QVBoxLayout;
    all->setContentsMargins(0, 4, 0, 0);
    all->addWidget(pages);

    // layOutCard() returns the save button, which gets its handler and its name here.
    btnSave = layOutCard(this, all);
    connect(btnSave, &QPushButton::clicked, this, &TfBook::btnSaveClick);

    // Each field is named after the column it holds.
    const std::pair<QWidget*, const char*> named[] = {
        {fNAME, "fNAME"},     {fYEAR, "fYEAR"},   {fDATE, "fDATE"},       {fR1S030, "fR1S030"},
        {fSUBRF, "fSUBRF"},   {fOKATO, "fOKATO"}, {fPATENT, "fPATENT"},   {fDATE_S, "fDATE_S"},
        {fDATE_E, "fDATE_E"}, {fOPB, "fOPB"},     {fDEFAULT, "fDEFAULT"}, {btnSave, "btnSave"}};
    for (const auto& [w, name] : named)
        w->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < 10; ++i) {
        const QString line = QStringLiteral("%1").arg(bookLine(i), 3, 10, QLatin1Char('0'));
        fG[i]->setObjectName(QStringLiteral("fG") + line);
        fS[i]->setObjectName(QStringLiteral("fS") + line);
    }
    resize(520, 470);
}

// Called from FormCreate() when fYEAR already exists; the handlers connected here need its year to
// find the standard rate.
QWidget* TfBook::makeTaxPage() {
    auto* page = new QWidget(this);
    fOBJ = new QComboBox(page);
    fOBJ->setObjectName(QStringLiteral("fOBJ"));
    // The tax object travels as the item's data, so reading and selecting it depend on neither the
    // order nor the wording of the choices.
    fOBJ->addItem(QStringLiteral("Доходы"), int(TaxObject::Income));
    fOBJ->addItem(QStringLiteral("Доходы минус расходы"), int(TaxObject::IncomeLessExpenses));
    fSTAVKA = new QLineEdit(page);
    fSTAVKA->setObjectName(QStringLiteral("fSTAVKA"));
    fSTAVKA->setFixedWidth(70);
    fSTAVKA->setAlignment(Qt::AlignRight);
    fSTAVKA->setToolTip(
        QStringLiteral("6 или 15 %, либо пониженная ставка региона: от 0 до 15, два знака после "
                       "запятой"));
    fRABOT = new QCheckBox(QStringLiteral("Есть работники: взносы уменьшают налог не больше чем наполовину"),
                           page);
    fRABOT->setObjectName(QStringLiteral("fRABOT"));
    fOKTMO = new QLineEdit(page);
    fOKTMO->setObjectName(QStringLiteral("fOKTMO"));
    // Takes anything from 0 to 11 digits, since a code passes through every shorter length while
    // it is typed. The finished text goes to validateTaxSettings() before a save.
    fOKTMO->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), fOKTMO));
    fOKTMO->setPlaceholderText(QStringLiteral("8 или 11 цифр"));
    fOKTMO->setFixedWidth(130);
    fFIKS_KV1 = new QCheckBox(QStringLiteral("учитывать фиксированные взносы за год с I квартала"), page);
    fFIKS_KV1->setObjectName(QStringLiteral("fFIKS_KV1"));
    fFIKS_KV1->setToolTip(
        QStringLiteral("Налог при объекте «Доходы» уменьшается на фиксированные взносы "
                       "индивидуального предпринимателя за год с I квартала, до их уплаты"));
    // Connected after the items are added: the first one moves the index from -1 to 0, and the
    // handler would then reach for fFIKS_KV1 and rateBasisRow before they exist.
    connect(fOBJ, &QComboBox::currentIndexChanged, this, &TfBook::fOBJChange);
    rateBasisRow = new QWidget(page);
    auto* basis = new QHBoxLayout(rateBasisRow);
    basis->setContentsMargins(0, 0, 0, 0);
    basis->setSpacing(4);
    // Shown for a reduced rate only (showRateBasis): hidden, it takes no room in the card.
    rateBasisRow->hide();
    const char* const parts[] = {"статья", "пункт", "подпункт"};
    // The three boxes hold the article, the clause and the subclause in that order, up to four
    // digits each; taxSettings() and setTaxSettings() rely on the same order.
    for (int i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(rateBasisRow);
        edit->setObjectName(QStringLiteral("fSTAVKA_OSN%1").arg(i + 1));
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), edit));
        edit->setFixedWidth(44);
        basis->addWidget(label(QString::fromUtf8(parts[i]), rateBasisRow));
        basis->addWidget(edit);
        fSTAVKA_OSN[size_t(i)] = edit;
    }
    basis->addStretch(1);
    rateBasisRow->setToolTip(
        QStringLiteral("Закон региона, установивший пониженную ставку: для строк 124 и 264 декларации"));
    // Also runs when code sets the rate, provided the text really changes.
    connect(fSTAVKA, &QLineEdit::textChanged, this, &TfBook::showRateBasis);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(label(QStringLiteral("Объект налогообложения"), page), 0, 0);
    grid->addWidget(fOBJ, 0, 1);
    auto* rate = new QHBoxLayout;
    rate->addWidget(fSTAVKA);
    rate->addWidget(label(QStringLiteral("%"), page));
    rate->addStretch(1);
    grid->addWidget(label(QStringLiteral("Ставка налога"), page), 1, 0);
    grid->addLayout(rate, 1, 1);
    auto* basisLabel = label(QStringLiteral("Основание ставки"), page);
    // showRateBasis() finds this label by its object name, so the two strings must stay the same.
    basisLabel->setObjectName(QStringLiteral("lblRateBasis"));
    basisLabel->hide();
    grid->addWidget(basisLabel, 2, 0);
    grid->addWidget(rateBasisRow, 2, 1);
    grid->addWidget(label(QStringLiteral("ОКТМО"), page), 3, 0);
    grid->addWidget(fOKTMO, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(12, 12, 12, 10);
    box->setSpacing(10);
    box->addLayout(grid);
    box->addWidget(fRABOT);
    box->addWidget(fFIKS_KV1);
    auto* note =
        label(QStringLiteral("Налог и авансовые платежи — на странице «Налог» главного окна."), page);
    note->setWordWrap(true);
    box->addWidget(note);
    box->addStretch(1);
    return page;
}

// Meant to be read after validateTaxSettings() has accepted the rate, as btnSaveClick() does: the
// outcome of parseTaxRate() is not looked at here.
TaxSettings TfBook::taxSettings() const {
    TaxSettings s;
    s.object = TaxObject(fOBJ->currentData().toInt());
    parseTaxRate(fSTAVKA->text(), &s.rate);
    s.employees = fRABOT->isChecked();
    s.oktmo = fOKTMO->text().trimmed();
    s.fixedContributionsFromQ1 = fFIKS_KV1->isChecked();
    // A basis is kept only for a rate below the standard one, where the declaration asks for it.
    if (s.rate < standardRate(fYEAR->value(), s.object))
        s.rateBasis = rateBasisOf(fSTAVKA_OSN[0]->text(), fSTAVKA_OSN[1]->text(), fSTAVKA_OSN[2]->text());
    return s;
}

// loading_ keeps fOBJChange() from swapping the rate while the object is being selected.
void TfBook::setTaxSettings(const TaxSettings& s) {
    loading_ = true;
    fOBJ->setCurrentIndex(fOBJ->findData(int(s.object)));
    fSTAVKA->setText(taxRateText(s.rate));
    fRABOT->setChecked(s.employees);
    fOKTMO->setText(s.oktmo);
    fFIKS_KV1->setChecked(s.fixedContributionsFromQ1);
    // Set outright, as the handler does not run when the object stays the same. The option is only
    // greyed out; its tick stays as stored.
    fFIKS_KV1->setEnabled(s.object == TaxObject::Income);
    const QStringList parts = rateBasisParts(s.rateBasis);
    // value(i) gives an empty text past the end of the list, so a basis with fewer than three
    // parts clears the remaining boxes.
    for (int i = 0; i < 3; ++i)
        fSTAVKA_OSN[size_t(i)]->setText(parts.value(i));
    loading_ = false;
    // Needed even after setText(): an unchanged rate sends no signal, though the object or the
    // year behind the standard rate may be different now.
    showRateBasis();
}

// The basis shows only when the rate can be read and lies below the standard one for the year and
// object. Against a standard of 6 %, a rate of 4 % shows it, while 6 % or unreadable text hides
// it. Hiding leaves the typed parts in their boxes.
void TfBook::showRateBasis() {
    int rate = 0;
    const bool reduced = parseTaxRate(fSTAVKA->text(), &rate) &&
                         rate < standardRate(fYEAR->value(), TaxObject(fOBJ->currentData().toInt()));
    rateBasisRow->setVisible(reduced);
    // The label is a sibling of the row, so the search starts from the page that is the parent of
    // both.
    if (auto* l = rateBasisRow->parentWidget()->findChild<QLabel*>(QStringLiteral("lblRateBasis")))
        l->setVisible(reduced);
}

// Greying the option and showing the basis follow the object during loading too; only the change
// of rate is left to the user's own choice.
void TfBook::fOBJChange() {
    const TaxObject object = TaxObject(fOBJ->currentData().toInt());
    fFIKS_KV1->setEnabled(object == TaxObject::Income);
    showRateBasis();
    if (loading_) return;
    // The other object's standard rate gives way to this one's; a regional rate typed stays.
    const TaxObject other = object == TaxObject::Income ? TaxObject::IncomeLessExpenses : TaxObject::Income;
    // With standards of 6 and 15 %, going from income to income less expenses turns 6 into 15,
    // while a typed 4 stays. Text that cannot be read is left alone. The new text sends
    // textChanged, which updates the basis row again.
    int rate = -1;
    if (parseTaxRate(fSTAVKA->text(), &rate) && rate == standardRate(fYEAR->value(), other))
        fSTAVKA->setText(taxRateText(standardRate(fYEAR->value(), object)));
}

void TfBook::openRow(int id) {
    openRowOnPage(id, QStringLiteral("Книга"));
}

// An ID below 1 opens a new book. A title that matches no tab leaves the current one in front. The
// call returns when the card closes.
void TfBook::openRowOnPage(int id, const QString& page) {
    // Has to be set before exec(), because FormShow() runs inside it and chooses between defaults
    // and loading by this ID.
    idYEAR = id;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == page) pages->setCurrentIndex(i);
    exec();
}

// Filling the card here rather than in the constructor gives each opening the current data.
void TfBook::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
    // Comes last because FormShow() resizes the card, and the centre depends on the size.
    centreOnMainWindow(this);
}

void TfBook::FormShow() {
    resize(520, 470);
    if (!dm_->connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    if (idYEAR < 1) {
        // Setting the year and emptying the patent dates would otherwise set off the year and
        // patent rules halfway through.
        loading_ = true;
        fYEAR->setValue(newBookYear(QDate::currentDate()));
        fDATE_S->setEmpty();
        fDATE_E->setEmpty();
        fPATENT->clear();
        fOKATO->clear();
        loading_ = false;
        // Called by hand once loading_ is off, so that the loss years and the opening date are set
        // even if the year box already held this year.
        fYEARChange();
        // The defaults depend on the year, so this follows the setting of fYEAR.
        setTaxSettings(defaultTaxSettings(fYEAR->value()));
    } else {
        try {
            // The record goes first: it sets fYEAR, from which the next line takes the defaults
            // for a book without stored tax settings.
            setRecord(loadBook(*dm_, idYEAR));
            setTaxSettings(dm_->taxSettings(idYEAR).value_or(defaultTaxSettings(fYEAR->value())));
        } catch (const std::exception& e) {
            ctx_.dialogs->showMessage(errorText(e));
        }
    }
    fNAME->setFocus();
}

// A new year replaces the ten loss years and puts the opening date on 1 January, so 2025 gives
// 01.01.2025 even over a date typed before.
void TfBook::fYEARChange() {
    if (loading_) return;
    const auto years = lossYears(fYEAR->value());
    for (int i = 0; i < 10; ++i)
        fG[i]->setValue(years[i]);
    fDATE->setDate(QDate(fYEAR->value(), 1, 1));
}

// A patent's start date becomes the opening date of the book; emptying the start leaves the
// opening date as it is.
void TfBook::fDATE_SChange() {
    if (!loading_ && !fDATE_S->isEmpty()) fDATE->setDate(fDATE_S->date());
}

// The mirror of setRecord(): a field added to one is needed in the other, or a save would lose it.
// The ID is not part of the record and goes to saveBook() separately.
BookRecord TfBook::record() const {
    BookRecord b;
    b.name = fNAME->text();
    b.year = fYEAR->value();
    b.date = dateFieldText(fDATE);
    b.r1s030 = fR1S030->money();
    for (int i = 0; i < 10; ++i) {
        b.g[i] = fG[i]->value();
        b.s[i] = fS[i]->money();
    }
    b.subrf = fSUBRF->text();
    b.okato = fOKATO->text();
    b.dateS = dateFieldText(fDATE_S);
    b.dateE = dateFieldText(fDATE_E);
    b.opb = fOPB->money();
    b.deflt = fDEFAULT->isChecked();
    b.patent = fPATENT->text();
    return b;
}

void TfBook::setRecord(const BookRecord& b) {
    // Loading is not the user's change: the year and patent rules must not rewrite stored values.
    loading_ = true;
    fNAME->setText(b.name);
    fYEAR->setValue(b.year);
    // A book saved without its date (possible once) opens on 1 January of its year.
    const QDate opened = QDate::fromString(b.date.trimmed(), kDateFormat);
    // The date is set here and not left to fYEARChange(), which does nothing while loading_ is on.
    fDATE->setDate(opened.isValid() ? opened : QDate(b.year, 1, 1));
    fR1S030->setMoney(b.r1s030);
    for (int i = 0; i < 10; ++i) {
        fG[i]->setValue(b.g[i]);
        fS[i]->setMoney(b.s[i]);
    }
    fSUBRF->setText(b.subrf);
    fOKATO->setText(b.okato);
    setDateFieldText(fDATE_S, b.dateS);
    setDateFieldText(fDATE_E, b.dateE);
    fOPB->setMoney(b.opb);
    fDEFAULT->setChecked(b.deflt);
    fPATENT->setText(b.patent);
    // From here on the year and patent rules answer the user's changes again.
    loading_ = false;
}

// All checks and questions come before the first write, so a refusal there changes nothing in the
// database.
void TfBook::btnSaveClick() {
    // Comes first because the steps below work with the dates the fields hold.
    if (!datesReadable(this, *ctx_.dialogs)) return;
    // Each date is compared with the book's year on its own, so up to three questions may follow
    // one another. An empty question means there is nothing to ask, and one refusal ends the save.
    for (const QDate& d : {fDATE->date(), fDATE_S->date(), fDATE_E->date()}) {
        const QString question = otherYearQuestion(d, fYEAR->value());
        if (!question.isEmpty() && !ctx_.dialogs->confirm(question)) return;
    }
    if (const QStringList problems = validateTaxSettings(fSTAVKA->text(), fOKTMO->text());
        !problems.isEmpty()) {
        // Brings the tax tab to the front, so the fields the message speaks of are in view.
        pages->setCurrentIndex(1);
        ctx_.dialogs->showMessage(problems.join(QStringLiteral("\r\n")));
        return;
    }
    try {
        // When saveBook() returns false the card stays open, and neither the tax settings nor
        // saved() follow.
        if (!saveBook(*dm_, idYEAR, record())) return;
        // A new book is now a row: saving again (after a refused tax page) updates it.
        if (idYEAR < 1) idYEAR = int(dm_->lastInsertId());
        // The settings are stored under the book's ID, so a new book must be inserted first:
        // opened with 0 and given 7 by lastInsertId(), it gets its settings under 7.
        dm_->saveTaxSettings(idYEAR, taxSettings());
    } catch (const std::exception& e) {
        // A refused write is the user's to see and correct: the card stays open with the input.
        ctx_.dialogs->showMessage(errorText(e));
        return;
    }
    // Sent before accept(), so directly connected receivers run while the card is still open and
    // get the ID of a new book as well.
    emit saved(idYEAR);
    accept();
}

// Saving, cancelling and Esc all end here, so closed() follows each of them; after a save it comes
// later than saved().
void TfBook::done(int result) {
    QDialog::done(result);
    emit closed();
}
