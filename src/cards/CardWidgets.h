#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QWidget>

#include "Money.h"

class Dialogs;
class QCheckBox;

// The largest amount one record takes, whichever way it comes in: typed into a card or read from a
// bank statement (nine whole digits and the kopecks).
inline constexpr Money kMaxRecordAmount = Money::fromUnits(Q_INT64_C(9999999999900));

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

// A date box that takes a date as people type it ("5.6.2026", "05.06.26", "05062026", pasted
// "05.06.2026"): typing from its first section (where Tab puts the caret) replaces the whole date
// with the text typed, read when the typing ends (Enter, Tab, leaving the box). A text that is no
// date stays in red and the date as it was; commitTyped() tells a card so before it saves.
// Typing into the month or the year alone edits that section as usual.
class CardDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit CardDateEdit(QWidget* parent = nullptr);
    // Reads the text being typed, if any; false when it is no date (the box then keeps it, in red).
    bool commitTyped();
    // The text typed and not yet read as a date; empty when nothing is being typed.
    QString typedText() const { return typing_ ? typed_ : QString(); }

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool startsWholeDate() const;
    void showTyped();
    void stopTyping();
    bool typing_ = false;
    QString typed_;
};

// Reads the dates typed in the card's date boxes; at one that is no date, says so, puts the caret
// there and gives false.
bool datesReadable(QWidget* card, Dialogs& dialogs);

// A date edit as all the cards show it: dd.mm.yyyy with a calendar to drop down, years 1900–2099.
QDateEdit* makeCardDateEdit(QWidget* parent);
