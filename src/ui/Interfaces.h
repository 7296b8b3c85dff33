#pragma once

#include <functional>

#include <QString>

#include "TSpravType.h"

class QObject;
class QWidget;
class TDM;

// The narrow faces that the program's windows show each other. Windows call each other in circles
// (a card refreshes the main window's view, the list window writes into a card); each window knows
// the others only through these.

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual QWidget* widget() = 0;
    virtual void setActiveBookLabel() = 0;
    virtual void acDohodExecute() = 0;
    virtual void acAktivExecute() = 0;
    virtual void acTorgSborExecute() = 0;
    virtual void acBookOpenExecute() = 0;
    virtual void acOrgOpenExecute() = 0;
    virtual bool dohodVisible() const = 0;
    virtual int idYEAR() const = 0;
    virtual void grDohodUpdate(const QString& filter) = 0;
    // Shows the register kept in `table` reloaded, with the record `id` as its current row.
    virtual void showRecord(const QString& table, int id) = 0;
};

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
};

// Every window and the data module of one run, filled in the order of creation. Windows keep a
// reference and look the others up when they need them, never at construction.
struct Windows {
    IMainWindow* main = nullptr;
    ISpravList* sprav = nullptr;
    TDM* dm = nullptr;
    IModalWindow* org = nullptr;
    IRowCard* book = nullptr;
    IRowCard* spravCard = nullptr;
    IRecordCard* dohod = nullptr;
    IPickTarget* dohodPick = nullptr;
    IRecordCard* aktiv = nullptr;
    IRecordCard* torg = nullptr;
    IRecordCard* vznos = nullptr;
    IModalWindow* about = nullptr;
    IUpdateWindow* update = nullptr;
    IModalWindow* options = nullptr;
};
