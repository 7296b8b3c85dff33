#include "CardWidgets.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "Dialogs.h"
#include "TypedDate.h"

AmountBox::AmountBox(double maximum, QWidget* parent) : QDoubleSpinBox(parent), maximum_(maximum) {
    setDecimals(2);
    setRange(0, maximum);
    setGroupSeparatorShown(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

void AmountBox::setExact(double value) {
    // A stored amount outside what can be typed (written by hand or by an older version) is shown as
    // it is rather than cut to the range; typing stays within the range and the stored value.
    setRange(std::min(0.0, value), std::max(maximum_, value));
    setValue(value);
    exact_ = value;
    shown_ = this->value();
    typed_ = false;
}

double AmountBox::exactValue() const {
    // A value put in by code over the exact one counts as typed too.
    return !typed_ && value() == shown_ ? exact_ : value();
}

QValidator::State AmountBox::validate(QString& input, int& pos) const {
    // The numeric keypad gives a point whatever the locale; take it for the decimal comma.
    const QString point = locale().decimalPoint();
    if (point != QStringLiteral(".")) input.replace(QLatin1Char('.'), point);
    return QDoubleSpinBox::validate(input, pos);
}

void AmountBox::stepBy(int steps) {
    QDoubleSpinBox::stepBy(steps);
    typed_ = true;
}

bool AmountBox::eventFilter(QObject* watched, QEvent* event) {
    // The press has placed the caret already; selecting on release keeps the selection.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        const bool r = QDoubleSpinBox::eventFilter(watched, event);
        selectAll();
        return r;
    }
    return QDoubleSpinBox::eventFilter(watched, event);
}

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    check_ = new QCheckBox(this);
    check_->setToolTip(QStringLiteral("Дата указана"));
    edit_ = makeCardDateEdit(this);
    // The earliest date stands for "no date" and is shown as a blank field.
    edit_->setMinimumDate(QDate(1899, 12, 29));
    lay->addWidget(check_);
    lay->addWidget(edit_, 1);
    last_ = QDate::currentDate();
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            setDate(last_.isValid() ? last_ : QDate::currentDate());
        else
            setEmpty();
    });
    setEmpty();
}

bool OptionalDateEdit::isEmpty() const {
    return !check_->isChecked();
}

QDate OptionalDateEdit::date() const {
    return isEmpty() ? QDate() : edit_->date();
}

void OptionalDateEdit::showEmpty(bool empty) {
    edit_->setSpecialValueText(empty ? QStringLiteral(" ") : QString());
    edit_->setEnabled(!empty);
    check_->blockSignals(true);
    check_->setChecked(!empty);
    check_->blockSignals(false);
}

void OptionalDateEdit::setEmpty() {
    if (!isEmpty() || edit_->date() != edit_->minimumDate()) last_ = edit_->date();
    showEmpty(true);
    edit_->setDate(edit_->minimumDate());
}

void OptionalDateEdit::setDate(const QDate& date) {
    showEmpty(false);
    edit_->setDate(date);
    last_ = date;
}

void ClickPanel::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

namespace {

// A click into a date puts the caret where the user clicked and selects that section (day, month or
// year), so that what is typed next replaces it.
class SectionOnClick : public QObject {
public:
    explicit SectionOnClick(QDateEdit* edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && edit_->isEnabled()) {
            // The press has placed the caret; the release must not undo the selection, so it comes
            // after the line edit's own handling.
            QMetaObject::invokeMethod(
                edit_, [d = edit_] { d->setSelectedSection(d->currentSection()); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QDateEdit* edit_;
};

} // namespace

CardDateEdit::CardDateEdit(QWidget* parent) : QDateEdit(parent) {
    // A date chosen in the calendar or put in by the card ends the typing.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (typing_) stopTyping();
    });
}

bool CardDateEdit::startsWholeDate() const {
    if (currentSectionIndex() <= 0) return true;
    const QLineEdit* line = lineEdit();
    return line->hasSelectedText() && line->selectedText().size() >= line->text().trimmed().size();
}

QValidator::State CardDateEdit::validate(QString& input, int& pos) const {
    // While a date is typed the box holds free text; it is read when the typing ends.
    if (typing_) return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void CardDateEdit::showTyped() {
    // Unheard by the spin box, which would read the text against its sections and put a date back.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(int(typed_.size()));
}

void CardDateEdit::stopTyping() {
    typing_ = false;
    typed_.clear();
    lineEdit()->setPalette(QPalette());
}

bool CardDateEdit::commitTyped() {
    if (!typing_) return true;
    if (typed_.trimmed().isEmpty()) {
        // Everything typed was taken back: the date stays.
        stopTyping();
        lineEdit()->setText(textFromDateTime(dateTime()));
        return true;
    }
    const auto d = parseTypedDate(typed_, date());
    if (!d || *d < minimumDate() || *d > maximumDate()) {
        QPalette p = lineEdit()->palette();
        p.setColor(QPalette::Text, Qt::red);
        lineEdit()->setPalette(p);
        return false;
    }
    stopTyping();
    setDate(*d);
    // The same date as before shows as the box shows dates too.
    lineEdit()->setText(textFromDateTime(dateTime()));
    return true;
}

void CardDateEdit::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        if (const auto d = parseTypedDate(QApplication::clipboard()->text(), date())) {
            stopTyping();
            setDate(*d);
            selectAll();
        }
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool dateKey = t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                         (t[0].isDigit() || QStringLiteral(".,/- ").contains(t[0]));
    if (dateKey && (typing_ || startsWholeDate())) {
        if (!typing_) {
            typing_ = true;
            typed_.clear();
        }
        if (typed_.size() < 10) typed_ += t;
        showTyped();
        e->accept();
        return;
    }
    if (typing_) {
        switch (e->key()) {
        case Qt::Key_Backspace:
            typed_.chop(1);
            showTyped();
            e->accept();
            return;
        case Qt::Key_Escape:
            // Takes the typing back; the next Esc closes the card.
            stopTyping();
            lineEdit()->setText(textFromDateTime(dateTime()));
            selectAll();
            e->accept();
            return;
        default:
            // Any other key ends the typing: a date not understood stays for the user to mend.
            if (!commitTyped()) {
                e->accept();
                return;
            }
        }
    }
    QDateEdit::keyPressEvent(e);
}

bool CardDateEdit::focusNextPrevChild(bool next) {
    if (!typing_) return QDateEdit::focusNextPrevChild(next);
    // Tab after a typed date leaves the box, as it does after any typed text; a text that is no
    // date keeps the caret here.
    if (!commitTyped()) return true;
    return QWidget::focusNextPrevChild(next);
}

void CardDateEdit::focusInEvent(QFocusEvent* e) {
    if (!typing_) {
        QDateEdit::focusInEvent(e);
        return;
    }
    // Back to a text not understood: keep it as typed for mending.
    QCoreApplication::sendEvent(lineEdit(), e);
    QWidget::focusInEvent(e);
}

void CardDateEdit::focusOutEvent(QFocusEvent* e) {
    if (commitTyped()) {
        QDateEdit::focusOutEvent(e);
        return;
    }
    // The spin box would put the old date back over the text; the text stays, in red.
    QCoreApplication::sendEvent(lineEdit(), e);
    QWidget::focusOutEvent(e);
}

bool datesReadable(QWidget* card, Dialogs& dialogs) {
    for (CardDateEdit* d : card->findChildren<CardDateEdit*>()) {
        if (d->commitTyped()) continue;
        dialogs.showMessage(QStringLiteral("«%1» — не дата. Введите дату как 05.06.2026 или 5.6.26.")
                                .arg(d->typedText().trimmed()));
        d->setFocus();
        return false;
    }
    return true;
}

QDateEdit* makeCardDateEdit(QWidget* parent) {
    auto* d = new CardDateEdit(parent);
    if (auto* line = d->findChild<QLineEdit*>()) line->installEventFilter(new SectionOnClick(d));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    // Four-digit years only: the stored dates and the books hold no other.
    d->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    d->setDate(QDate::currentDate());
    // Room for the whole date beside the drop-down arrow.
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36);
    return d;
}
