/*
 * Builds the modal card for one reference entry and moves its data between the fields and the
 * database. link has to come before the first showing, because FormShow calls listMode_ and uses
 * dm_. openRow stores the row id and blocks in exec; showEvent then runs FormShow, which picks the
 * table and fills the fields. The save button reads the fields back through entry, writes them to
 * the same table_ and closes the card. An idDBrow of 0 or less means a new entry, both when
 * loading and when saving.
 */
#include "TfSpravCard.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "CardFrame.h"
#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "MemoText.h"

TfSpravCard::TfSpravCard(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    FormCreate();
}

void TfSpravCard::FormCreate() {
    setWindowTitle(QStringLiteral("Карточка"));

    auto* lblNIK = new QLabel(QStringLiteral("Короткое название"), this);
    fNIK = new QLineEdit(this);
    fNIK->setObjectName(QStringLiteral("fNIK"));
    fNIK->setMaxLength(25);
    // Routes the field's events through eventFilter, which is how leaving it reaches fNIKExit.
    fNIK->installEventFilter(this);
    lblNIK->setBuddy(fNIK);

    // The label and the field share one container, so hiding it takes both away and frees their
    // place in the row.
    INNlayout = new QWidget(this);
    INNlayout->setObjectName(QStringLiteral("INNlayout"));
    auto* lblINN = new QLabel(QStringLiteral("ИНН"), INNlayout);
    fINN = new QLineEdit(INNlayout);
    fINN->setObjectName(QStringLiteral("fINN"));
    // The pattern also matches empty text, so the number may stay blank.
    fINN->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), fINN));
    fINN->setMaxLength(20);
    fINN->setFixedWidth(120);
    const QString innHint = QStringLiteral("Требуется для импорта банковских выписок");
    lblINN->setToolTip(innHint);
    fINN->setToolTip(innHint);
    lblINN->setBuddy(fINN);
    auto* innRow = new QHBoxLayout(INNlayout);
    innRow->setContentsMargins(12, 0, 0, 0);
    innRow->addWidget(lblINN);
    innRow->addWidget(fINN);

    auto* lblNAME = new QLabel(QStringLiteral("Название"), this);
    fNAME = new QPlainTextEdit(this);
    fNAME->setObjectName(QStringLiteral("fNAME"));
    fNAME->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab leaves the box for the next control instead of putting a tab character into the name.
    fNAME->setTabChangesFocus(true);
    lblNAME->setBuddy(fNAME);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(10, 10, 10, 8);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    fields->addWidget(lblNIK, 0, 0);
    auto* nikRow = new QHBoxLayout;
    nikRow->addWidget(fNIK, 1);
    nikRow->addWidget(INNlayout);
    fields->addLayout(nikRow, 0, 1);
    fields->addWidget(lblNAME, 1, 0, Qt::AlignTop | Qt::AlignLeft);
    fields->addWidget(fNAME, 1, 1);
    fields->setRowStretch(1, 1);
    fields->setColumnStretch(1, 1);

    // The tool bar along the bottom: the save button and the type options.
    auto* toolBar = new QFrame(this);
    toolBar->setFrameShape(QFrame::StyledPanel);
    toolBar->setAutoFillBackground(true);
    toolBar->setBackgroundRole(QPalette::Window);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), toolBar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // No key saves a card: Enter must not press this button.
    btnSave->setAutoDefault(false);
    btnSave->setDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TfSpravCard::btnSaveClick);
    rbTypeD = new QRadioButton(QStringLiteral("доход"), toolBar);
    rbTypeD->setObjectName(QStringLiteral("rbTypeD"));
    rbTypeR = new QRadioButton(QStringLiteral("расход"), toolBar);
    rbTypeR->setObjectName(QStringLiteral("rbTypeR"));
    rbTypeDR = new QRadioButton(QStringLiteral("доход/расход"), toolBar);
    rbTypeDR->setObjectName(QStringLiteral("rbTypeDR"));
    // The group is exclusive, so checking one type clears the other two.
    TypeRadio = new QButtonGroup(this);
    TypeRadio->setObjectName(QStringLiteral("TypeRadio"));
    TypeRadio->addButton(rbTypeD);
    TypeRadio->addButton(rbTypeR);
    TypeRadio->addButton(rbTypeDR);
    rbTypeDR->setChecked(true);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addWidget(btnSave);
    bar->addSpacing(16);
    bar->addWidget(rbTypeD);
    bar->addWidget(rbTypeR);
    bar->addWidget(rbTypeDR);
    bar->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(fields, 1);
    layout->addWidget(toolBar);

    // The calls form one chain: the second continues from the field the first one placed. A hidden
    // INN field is skipped by Tab.
    setTabOrder(fNIK, fINN);
    setTabOrder(fINN, fNAME);
    resize(453, 168);
}

void TfSpravCard::openRow(int id) {
    // Must be set before exec, since showing the window makes FormShow read it.
    idDBrow = id;
    exec();
}

void TfSpravCard::link(TDM* dm, std::function<TSpravType()> listMode) {
    dm_ = dm;
    // The list's mode is asked for at every showing, so the card follows the mode of that moment
    // and not the one at linking.
    listMode_ = std::move(listMode);
}

void TfSpravCard::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
    // Comes after FormShow, which resizes the window; centring earlier would use the old size.
    centreOnMainWindow(this);
}

void TfSpravCard::FormShow() {
    resize(453, 168);
    // Hidden first, so the INN appears only when the table found below asks for it.
    INNlayout->hide();
    if (auto t = spravCardTable(listMode_())) {
        table_ = *t;
        setWindowTitle(t->caption);
        INNlayout->setVisible(t->withInn);
    } else {
        ctx_.dialogs->showMessage(QStringLiteral("Справочник не задан"));
    }
    if (!dm_->connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return;
    }
    if (idDBrow <= 0) {
        // The same window serves every entry, so a new one has to clear what the last one left.
        setEntry(SpravEntry{});
    } else {
        try {
            setEntry(loadSpravEntry(*dm_, table_, idDBrow));
        } catch (const std::exception& e) {
            ctx_.dialogs->showMessage(errorText(e));
        }
    }
    fNIK->setFocus();
}

SpravEntry TfSpravCard::entry() const {
    SpravEntry e;
    e.nik = fNIK->text();
    e.name = memoText(fNAME);
    // Income is "+", expense is "-", and the choice of both is stored as an empty text.
    e.type = rbTypeD->isChecked()   ? QStringLiteral("+")
             : rbTypeR->isChecked() ? QStringLiteral("-")
                                    : QString();
    e.inn = fINN->text();
    return e;
}

// The reverse of entry: a type other than "+" or "-" selects the button for both.
void TfSpravCard::setEntry(const SpravEntry& e) {
    setMemoText(fNAME, e.name);
    fNIK->setText(e.nik);
    (e.type == QLatin1String("+")   ? rbTypeD
     : e.type == QLatin1String("-") ? rbTypeR
                                    : rbTypeDR)
        ->setChecked(true);
    fINN->setText(e.inn);
}

bool TfSpravCard::eventFilter(QObject* watched, QEvent* e) {
    if (watched == fNIK && e->type() == QEvent::FocusOut) fNIKExit();
    // The event is passed on, so the field still does its own work on losing focus.
    return QDialog::eventFilter(watched, e);
}

void TfSpravCard::fNIKExit() {
    // A name already present is kept; the short name is proposed only for an empty box.
    if (!fNAME->toPlainText().isEmpty()) return;
    fNAME->setPlainText(fNIK->text());
    // Typing replaces the proposed name rather than going in front of it.
    fNAME->selectAll();
}

void TfSpravCard::btnSaveClick() {
    const SpravSaveResult r = saveSpravEntry(*dm_, table_, idDBrow, entry());
    // The card stays open with the typed values, so the user can correct them and save again.
    if (r == SpravSaveResult::Duplicate || r == SpravSaveResult::Failed) return;
    // An existing entry keeps its id; a new one takes the id of the insert just made, so no other
    // insert may come between. Listeners get the signal before exec returns.
    emit saved(idDBrow > 0 ? idDBrow : int(dm_->lastInsertId()));
    accept();
}
