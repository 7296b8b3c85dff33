/*
 * Shows and edits the single organisation row in a modal dialog. Each show runs FormShow, which
 * reads the row through the data module and spreads it over the fields with setRecord. Saving goes
 * the other way: record() collects the fields, orgRecordProblem checks them and saveOrg writes
 * them under the row id remembered from the read. read_ and rowid_ link the two halves, so a show
 * whose read failed cannot be followed by a write. setDataModule must be called before the first
 * show.
 */
#include "TfOrg.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "CardFrame.h"
#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "MemoText.h"

namespace {

// As wide as `digits` digits need, no wider: the card keeps its size.
QLineEdit* digitsEdit(QWidget* parent, int digits) {
    auto* e = new QLineEdit(parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    // The limit is the same for each number and wider than the visible field: a 9-digit field
    // still accepts 20 digits, so the length is not enforced here.
    e->setMaxLength(20);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 10);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, int lines) {
    auto* m = new QPlainTextEdit(parent);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m->setTabChangesFocus(true);
    // Room for the given number of lines plus 12 pixels: with a line spacing of 16, two lines give
    // 2 * 16 + 12 = 44.
    m->setMinimumHeight(m->fontMetrics().lineSpacing() * lines + 12);
    return m;
}

// Top alignment keeps the caption level with the first line of a tall memo.
QLabel* topLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

} // namespace

TfOrg::TfOrg(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    FormCreate();
}

void TfOrg::FormCreate() {
    setWindowTitle(QStringLiteral("Организация"));

    OrgTypeBox = new QComboBox(this);
    // The order matters: OrgTypeBoxChange and setRecord rely on index 0 being the sole trader and
    // 1 the legal entity.
    OrgTypeBox->addItems(
        {QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("Юридическое лицо")});
    OrgTypeBox->setPlaceholderText(QStringLiteral("Тип не выбран"));
    // Filling an empty combo box selects its first item; -1 takes that back, so the placeholder
    // shows.
    OrgTypeBox->setCurrentIndex(-1);
    // Connected after the index changes above, because the handler uses KPPLayout, which is not
    // created yet.
    connect(OrgTypeBox, &QComboBox::currentIndexChanged, this, &TfOrg::OrgTypeBoxChange);

    fName = memo(this, 2);
    fINN = digitsEdit(this, 12);
    KPPLayout = new QWidget(this);
    KPPLayout->setObjectName(QStringLiteral("KPPLayout"));
    fKPP = digitsEdit(KPPLayout, 9);
    auto* kpp = new QHBoxLayout(KPPLayout);
    kpp->setContentsMargins(0, 0, 0, 0);
    kpp->setSpacing(4);
    kpp->addWidget(new QLabel(QStringLiteral("/  КПП"), KPPLayout));
    kpp->addWidget(fKPP);
    fOKPO = digitsEdit(this, 10);
    fAdres = memo(this, 2);
    fBank = memo(this, 3);

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(4);
    numbers->addWidget(fINN);
    numbers->addWidget(KPPLayout);
    numbers->addStretch(1);
    numbers->addWidget(new QLabel(QStringLiteral("ОКПО"), this));
    numbers->addWidget(fOKPO);

    // The blanks push "в банках" onto a second line under "Расчетные счета".
    auto* bankLabel = topLabel(QStringLiteral("Расчетные счета        в банках"), this);
    bankLabel->setWordWrap(true);
    bankLabel->setFixedWidth(bankLabel->fontMetrics().horizontalAdvance(QStringLiteral("Расчетные счета")) +
                             6);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(8, 12, 8, 10);
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(6);
    fields->addWidget(OrgTypeBox, 0, 1);
    fields->addWidget(topLabel(QStringLiteral("Наименование"), this), 1, 0);
    fields->addWidget(fName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("ИНН"), this), 2, 0);
    fields->addLayout(numbers, 2, 1);
    fields->addWidget(topLabel(QStringLiteral("Адрес"), this), 3, 0);
    fields->addWidget(fAdres, 3, 1);
    fields->addWidget(bankLabel, 4, 0);
    fields->addWidget(fBank, 4, 1);
    fields->setColumnStretch(1, 1);
    // The memo rows share spare height 2 : 2 : 3, the same proportion as their minimum line
    // counts.
    fields->setRowStretch(1, 2);
    fields->setRowStretch(3, 2);
    fields->setRowStretch(4, 3);

    // Must run before the naming table below, which also holds btnSave.
    btnSave = layOutCard(this, fields);
    // Each field is named as the card's member that holds it.
    const std::pair<QWidget*, const char*> named[] = {
        {OrgTypeBox, "OrgTypeBox"}, {fName, "fName"},   {fINN, "fINN"},   {fKPP, "fKPP"},
        {fOKPO, "fOKPO"},           {fAdres, "fAdres"}, {fBank, "fBank"}, {btnSave, "btnSave"}};
    for (const auto& [w, name] : named)
        w->setObjectName(QString::fromLatin1(name));
    connect(btnSave, &QPushButton::clicked, this, &TfOrg::btnSaveClick);
    // No index change has been signalled since the connection, so the KPP part is set to match the
    // empty choice by hand.
    OrgTypeBoxChange();
    resize(499, 292);
}

void TfOrg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
    // Centred after FormShow, which may have changed the size.
    centreOnMainWindow(this);
}

void TfOrg::FormShow() {
    resize(499, 292);
    // Forgets the previous show first. If the connection is down or the read throws, the card
    // cannot save with an old row id.
    read_ = false;
    rowid_.reset();
    if (!dm_->connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    OrgRead r;
    try {
        r = readOrg(*dm_);
    } catch (const std::exception& e) {
        ctx_.dialogs->showMessage(errorText(e));
        return;
    }
    read_ = true;
    rowid_ = r.rowid;
    setRecord(r.record);
    fName->setFocus();
}

// Hides the KPP for the sole trader. With no choice (-1) or a legal entity (1) it stays visible.
// Hiding does not clear the field's text.
void TfOrg::OrgTypeBoxChange() {
    KPPLayout->setVisible(OrgTypeBox->currentIndex() != 0);
}

OrgRecord TfOrg::record() const {
    OrgRecord r;
    r.type = orgTypeOf(OrgTypeBox->currentIndex());
    // A sole trader's name passes through soleTraderName, so the saved name can differ from the
    // typed one; a legal entity's name is taken as typed in the memo.
    r.name = r.type == QLatin1String("ip") ? soleTraderName(memoText(fName)) : memoText(fName);
    r.inn = fINN->text();
    r.kpp = fKPP->text();
    r.okpo = fOKPO->text();
    r.adres = memoText(fAdres);
    r.bank = memoText(fBank);
    return r;
}

void TfOrg::setRecord(const OrgRecord& r) {
    // Another stored type leaves the choice as it was.
    if (r.type == QLatin1String("ip"))
        OrgTypeBox->setCurrentIndex(0);
    else if (r.type == QLatin1String("ul"))
        OrgTypeBox->setCurrentIndex(1);
    setMemoText(fName, r.name);
    fINN->setText(r.inn);
    fKPP->setText(r.kpp);
    fOKPO->setText(r.okpo);
    setMemoText(fAdres, r.adres);
    setMemoText(fBank, r.bank);
}

// The checks throw AppError, so they share one exit with database errors: the message is shown and
// the card stays open with its fields intact.
void TfOrg::btnSaveClick() {
    try {
        // Without a read there is no row to write back; the user sees why and the card stays.
        if (!read_) throw AppError(QStringLiteral("База данных не доступна"));
        const OrgRecord r = record();
        // A wrong number would go onto the title page of the tax book.
        const QString wrong = orgRecordProblem(r);
        if (!wrong.isEmpty()) throw AppError(wrong);
        dm_->saveOrg(rowid_, r);
    } catch (const std::exception& e) {
        ctx_.dialogs->showMessage(errorText(e));
        return;
    }
    // Reached after saveOrg has returned without an exception. The signal goes out before accept()
    // closes the card.
    emit saved();
    accept();
}

void TfOrg::done(int result) {
    QDialog::done(result);
}
