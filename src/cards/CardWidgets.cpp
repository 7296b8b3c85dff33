#include "CardWidgets.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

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

QDateEdit* makeCardDateEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    if (auto* line = d->findChild<QLineEdit*>()) line->installEventFilter(new SectionOnClick(d));
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    // Room for the whole date beside the drop-down arrow.
    d->setMinimumWidth(d->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 36);
    return d;
}
