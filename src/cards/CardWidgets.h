#pragma once

#include <QDate>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QWidget>

#include "Money.h"

class QCheckBox;

// The largest amount one record takes, whichever way it comes in: typed into a card or read from a
// bank statement (nine whole digits and the kopecks).
inline constexpr Money kMaxRecordAmount = Money::fromUnits(Q_INT64_C(9999999999900));
class QDateEdit;

// A number box with two decimals shown. A value the program puts in (loaded or computed) is kept
// exactly and given back unrounded until the user types over it; a click selects the whole text
// so that a new amount can be typed straight away.
class AmountBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    // `maximum`: the most that can be typed; a value the program puts in is shown as it is, whatever it is.
    explicit AmountBox(double maximum = kMaxRecordAmount.toDouble(), QWidget* parent = nullptr);
    void setExact(double value);
    // The value held: the exact one the program put in, or what the user typed.
    double exactValue() const;
    // The same as an amount of money: exact to the ten-thousandth; what the user typed has two decimals.
    void setMoney(Money value) { setExact(value.toDouble()); }
    Money money() const { return Money::fromDouble(exactValue()); }

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void stepBy(int steps) override;

private:
    double maximum_;
    double exact_ = 0;
    double shown_ = 0; // what the box showed for exact_, rounded to its decimals
    bool typed_ = true;
};

// A date that may be left empty: a check box switches the date on; off, the field shows nothing.
class OptionalDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget* parent = nullptr);
    bool isEmpty() const;
    QDate date() const;
    void setEmpty();
    void setDate(const QDate& date);
    QCheckBox* check() const { return check_; }
    QDateEdit* edit() const { return edit_; }

private:
    void showEmpty(bool empty);
    QCheckBox* check_;
    QDateEdit* edit_;
    QDate last_;
};

// A frame around a choice: a click anywhere on it counts as a click on the choice.
class ClickPanel : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// A date edit as all the cards show it: dd.mm.yyyy with a calendar to drop down.
QDateEdit* makeCardDateEdit(QWidget* parent);
