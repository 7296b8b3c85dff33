/*
 * Holds what the record cards share: builders for the common rows, the choice of quarter, and the
 * path from opening to saving. A card is linked to the data module first, since Initialize()
 * dereferences it; Initialize() then loads a row or prepares a new one and blocks in exec().
 * btnSaveClick() checks the dates, saves through saveValues() and announces the row's id with
 * saved(). idDBrow is the row being edited, 0 or less for a new one, and recordBook_ is the book
 * of a loaded row, 0 when the active book idYEAR applies.
 */
#include "RecordCard.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CardWidgets.h"
#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "Lookups.h"
#include "RecordCardLogic.h"
#include "TypedDate.h"

namespace {

void setCaptionColour(QAbstractButton* b, const QColor& c) {
    QPalette p = b->palette();
    // Only the enabled groups: a disabled card keeps its usual grey captions.
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    b->setPalette(p);
}

} // namespace

// An exclusive group does not let its checked button be switched off, so exclusivity is lifted for
// the loop and then put back as it was. Afterwards checkedId() is -1, which chosenQuarter()
// reports as 0.
void uncheckAll(QButtonGroup* group) {
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(exclusive);
}

RecordCard::RecordCard(AppContext& ctx, QWidget* parent, const QString& caption)
    : QDialog(parent), ctx_(ctx) {
    setWindowTitle(caption);
    setModal(true);
}

// chooseBook may be empty: Initialize() tests it before calling.
void RecordCard::link(TDM* dm, std::function<void()> chooseBook) {
    dm_ = dm;
    chooseBook_ = std::move(chooseBook);
}

QGroupBox* RecordCard::makeQuarterPanel() {
    auto* box = new QGroupBox(QStringLiteral("Период"), this);
    auto* lay = new QHBoxLayout(box);
    // The button ids are the quarter numbers 1 to 4, so checkedId() gives the quarter directly and
    // button(q) finds its button.
    kvGroup_ = new QButtonGroup(this);
    QRadioButton** buttons[] = {&rbKV1, &rbKV2, &rbKV3, &rbKV4};
    for (int q = 1; q <= 4; ++q) {
        auto* rb = new QRadioButton(QStringLiteral("%1 квартал").arg(q), box);
        rb->setObjectName(QStringLiteral("rbKV%1").arg(q));
        kvGroup_->addButton(rb, q);
        lay->addWidget(rb);
        *buttons[q - 1] = rb;
    }
    lay->addStretch(1);
    // A change of quarter fires this twice, for the button going off and the one going on;
    // rbKV1Change() works everything out afresh, so the repeat does no harm.
    connect(kvGroup_, &QButtonGroup::idToggled, this, [this](int, bool) { rbKV1Change(); });
    return box;
}

// number and date are references to the caller's pointers and are set here to the new widgets.
void RecordCard::addDocumentRow(QGridLayout* grid, int row, const QString& dateWord, QLineEdit*& number,
                                QDateEdit*& date) {
    number = new QLineEdit(this);
    number->setObjectName(QStringLiteral("fDOC_NUM"));
    date = makeCardDateEdit(this);
    date->setObjectName(QStringLiteral("fDATE"));
    auto* line = new QHBoxLayout;
    line->addWidget(number, 1);
    line->addWidget(new QLabel(dateWord, this));
    line->addWidget(date);
    grid->addWidget(new QLabel(QStringLiteral("Документ №"), this), row, 0);
    grid->addLayout(line, row, 1);
}

AmountBox* RecordCard::addAmountRow(QGridLayout* grid, int row, const QString& caption, const QString& name) {
    auto* box = new AmountBox(kMaxRecordAmount.toDouble(), this);
    box->setObjectName(name);
    box->setMinimumWidth(150);
    auto* line = new QHBoxLayout;
    line->addWidget(box);
    line->addStretch(1);
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addLayout(line, row, 1);
    return box;
}

// The two radio buttons exclude each other because they share the parent row; this keeps them
// apart from the quarter buttons, which have their own parent and group.
QWidget* RecordCard::makeTaxBaseRow(const QString& yesCaption) {
    auto* row = new QWidget(this);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new QLabel(QStringLiteral("При исчислении НБ учитывать?"), row));
    rbNBy = new QRadioButton(yesCaption, row);
    rbNBy->setObjectName(QStringLiteral("rbNBy"));
    rbNBn = new QRadioButton(QStringLiteral("Нет"), row);
    rbNBn->setObjectName(QStringLiteral("rbNBn"));
    rbNBy->setChecked(true);
    lay->addSpacing(6);
    lay->addWidget(rbNBy);
    lay->addWidget(rbNBn);
    lay->addStretch(1);
    return row;
}

void RecordCard::addSaveRow(QBoxLayout* root) {
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // No key saves: Enter must not reach a default button.
    btnSave->setAutoDefault(false);
    btnSave->setDefault(false);
    btnSave->setMinimumWidth(110);
    connect(btnSave, &QPushButton::clicked, this, &RecordCard::btnSaveClick);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSave);
    root->addLayout(bottom);
}

// Gives null for a number outside 1 to 4.
QRadioButton* RecordCard::quarterButton(int q) const {
    return qobject_cast<QRadioButton*>(kvGroup_->button(q));
}

int RecordCard::chosenQuarter() const {
    return qMax(0, kvGroup_->checkedId());
}

// A number outside 1 to 4 leaves the choice as it was. The explicit refresh is needed because
// checking an already checked button sends no signal, while the date, on which the caption colours
// also depend, may have changed.
void RecordCard::chooseQuarter(int q) {
    if (QAbstractButton* b = kvGroup_->button(q)) b->setChecked(true);
    rbKV1Change();
}

void RecordCard::fDATEChange() {
    chooseQuarter(proposedQuarter(quarterDate()));
}

void RecordCard::rbKV1Change() {
    const int chosen = chosenQuarter();
    const QDate date = quarterDate();
    for (int q = 1; q <= 4; ++q) {
        QAbstractButton* b = kvGroup_->button(q);
        setCaptionColour(b, QColor::fromRgba(quarterCaptionColour(q, chosen, date)));
        // Tab enters the choice on the chosen quarter (the first while none is); the arrow keys move
        // between the quarters, and the next Tab leaves the choice.
        b->setFocusPolicy(q == qMax(chosen, 1) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Without a usable stored quarter the choice stays as it is. fDATEChange() run after this would
// put the proposed quarter over the stored one, so the record's date has to be loaded first.
void RecordCard::loadQuarter(const Query& q) {
    if (const auto kv = storedQuarter(q.field(QStringLiteral("KV")))) chooseQuarter(*kv);
}

void RecordCard::loadUchet(const Query& q) {
    if (const auto u = storedUchet(q.field(QStringLiteral("UCHET")))) (*u ? rbNBy : rbNBn)->setChecked(true);
}

// A row above 0 is loaded, anything else starts a new record. With act "Copy" and row 15, record
// 15 fills the fields, then idDBrow and recordBook_ go to 0, so the save calls saveValues(0) and
// the date is checked against the active book.
void RecordCard::Initialize(QObject*, int row, const QString& act) {
    TDM& dm = *dm_;
    idDBrow = row;
    recordBook_ = 0;
    idYEAR = askActiveYearID(dm, dm.dialogs(), [this] {
        if (chooseBook_) chooseBook_();
    });
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
    } else if (idDBrow <= 0) {
        fDATEChange();
        rbNBy->setChecked(true);
        prepareNew();
    } else {
        try {
            const auto stored = dm.record(tableName(), idDBrow);
            loadRecord(*stored);
            keepLoadedValues();
            recordBook_ = int(stored->field(QStringLiteral("YEAR_ID")).asInteger());
        } catch (const std::exception& e) {
            // The row is gone or unreadable: there is nothing to show, so the card stays closed.
            dm.dialogs().showMessage(errorText(e));
            // exec() has not run, so done() will not make this call for the failed opening.
            FormClose();
            return;
        }
    }
    // A copy goes into the active book.
    if (act == QStringLiteral("Copy")) {
        idDBrow = 0;
        recordBook_ = 0;
    }
    if (QWidget* f = firstField()) f->setFocus();
    exec();
}

// An empty question means the date raises no doubt; otherwise the user's answer decides, and a
// refusal leaves the card open. With book 5 active, a record loaded from book 2 is checked against
// the year of book 2.
bool RecordCard::dateFitsBook() {
    try {
        // A record opened for editing stays in its own book, which may not be the active one.
        const int book = recordBook_ > 0 ? recordBook_ : idYEAR;
        const QString question = otherYearQuestion(quarterDate(), dm_->bookYear(book));
        return question.isEmpty() || dm_->dialogs().confirm(question);
    } catch (const std::exception&) {
        // Without the book's year the save itself reports what is wrong with the database.
        return true;
    }
}

// datesReadable() must come first: it turns text still being typed into the box's date, which the
// check of the year and the save then read.
void RecordCard::btnSaveClick() {
    if (!datesReadable(this, dm_->dialogs()) || !dateFitsBook()) return;
    // The register shows the saved record as its current row.
    int id = idDBrow;
    // id starts as the edited row and takes what saveValues() returns, so that a new record is
    // announced by its own id and not by 0.
    const CardSaveResult r = saveCardRecord(*dm_, saveTag(), [this, &id] { id = saveValues(idDBrow); });
    if (r == CardSaveResult::Failed) return; // everything typed stays for another try
    // Sent before accept(), while the card is still open; directly connected receivers have
    // finished by the time it closes.
    emit saved(id);
    accept();
}

void RecordCard::FormClose() {}

// accept() and reject() both end here, so FormClose() runs after a save as well as after a cancel,
// before the dialog is hidden.
void RecordCard::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Sees only the keys that the focused field left unaccepted. Enter is swallowed here because
// QDialog would otherwise use it to press a default button.
void RecordCard::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept(); // no key saves
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
