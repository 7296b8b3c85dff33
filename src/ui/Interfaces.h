#pragma once

#include <functional>

#include <QString>

#include "TSpravType.h"

class QObject;
class QWidget;

// The narrow faces that the program's windows show each other. No window holds another: Program
// creates them all in their order, then hands each one the faces it uses; what a window announces
// (a card saved, the book choice closed) it emits, and Program decides what shows it.

// The reference list window: management mode, or picker when its owner is the income card.
class ISpravList {
public:
    virtual ~ISpravList() = default;
    virtual QWidget* widget() = 0;
    // Sets the mode and the owner, shows the window modally; returns when it is closed.
    virtual void open(TSpravType mode, QWidget* owner) = 0;
    virtual TSpravType spravType() const = 0;
    // Places the window again and reloads its list with an empty filter.
    virtual void FormShow() = 0;
    // The entry that the next reload makes the current row (one just saved).
    virtual void keepEntry(int id) = 0;
};

// What the reference list writes into the income card when it picks an entry.
class IPickTarget {
public:
    virtual ~IPickTarget() = default;
    virtual QWidget* widget() = 0;
    virtual bool incomeChosen() const = 0;
    virtual void setPickedClient(const QString& nik) = 0;
    virtual void setPickedOper(const QString& nik) = 0;
    // Replaces the basis text, puts the focus into it and the caret at its end.
    virtual void setPickedOsnov(const QString& text) = 0;
};

// A card opened on one row: 0 for a new row. Shows itself modally.
class IRowCard {
public:
    virtual ~IRowCard() = default;
    virtual QWidget* widget() = 0;
    virtual void openRow(int id) = 0;
    // The same, showing the card's page of that caption first ("Налог").
    virtual void openRowOnPage(int id, const QString& page) {
        (void)page;
        openRow(id);
    }
};

// The record cards' entry operation: (0, "Copy") new, (ID, "") edit, (ID, "Copy") copy.
class IRecordCard {
public:
    virtual ~IRecordCard() = default;
    virtual QWidget* widget() = 0;
    virtual void Initialize(QObject* sender, int row, const QString& act) = 0;
};

// A window that is simply shown modally.
class IModalWindow {
public:
    virtual ~IModalWindow() = default;
    virtual QWidget* widget() = 0;
    virtual void showModal() = 0;
};

class IUpdateWindow : public IModalWindow {
public:
    virtual bool needUpdate() const = 0;
    // Runs `f` once the version check has ended: at once when it has, else when the answer comes.
    virtual void whenChecked(std::function<void()> f) = 0;
    // Asks the server again (unless a download is running); the window shows the new answer.
    virtual void checkAgain() = 0;
};
