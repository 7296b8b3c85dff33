#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "AppContext.h"
#include "DataM.h"
#include "Interfaces.h"

class AmountBox;
class QBoxLayout;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class Query;

// The frame the income, asset and trade-fee cards share: the entry with its three modes, the
// quarter choice that the date proposes and that is painted red where it disagrees with the date,
// the tax-base choice, saving and announcing it (saved()), Esc, and the reuse of
// the card between openings. Each card adds its fields, its table and its view.
class RecordCard : public QDialog, public IRecordCard {
    Q_OBJECT
public:
    QWidget* widget() override { return this; }
    // (0, "Copy") new, (ID, "") edit, (ID, "Copy") copy; shows the card modally.
    void Initialize(QObject* sender, int row, const QString& act) override;

    // ID of the record being edited; 0 or less makes the save insert.
    int idDBrow = 0;
    // ID of the active book, read at every entry.
    int idYEAR = 0;

    // 1–4, 0 when no quarter is chosen.
    int chosenQuarter() const;
    void chooseQuarter(int q);

    void btnSaveClick();

    // What the card uses of the others: the data module, and the book choice it opens when no book is active.
    void link(TDM* dm, std::function<void()> chooseBook);

signals:
    // The record `id` was written; the card closes next.
    void saved(int id);

protected:
    RecordCard(AppContext& ctx, QWidget* parent, const QString& caption);

    // The tax-base choice, which the cards read and fill, and "Сохранить".
    QRadioButton* rbNBy = nullptr;
    QRadioButton* rbNBn = nullptr;
    QPushButton* btnSave = nullptr;

    // The panel "Период" with the four quarter choices.
    QGroupBox* makeQuarterPanel();
    // "При исчислении НБ учитывать?" with the two choices; `yesCaption` differs between cards.
    QWidget* makeTaxBaseRow(const QString& yesCaption);
    // The last row of the card: "Сохранить" at its right end.
    void addSaveRow(QBoxLayout* root);
    // Row `row` of `grid`: "Документ №" with the number `fDOC_NUM`, then `dateWord` and the date `fDATE`.
    void addDocumentRow(QGridLayout* grid, int row, const QString& dateWord, QLineEdit*& number,
                        QDateEdit*& date);
    // Row `row` of `grid`: `caption` with an amount box named `name` at the left of the field column.
    AmountBox* addAmountRow(QGridLayout* grid, int row, const QString& caption, const QString& name);

    // The date that proposes the quarter.
    virtual QDate quarterDate() const = 0;
    virtual QString tableName() const = 0;
    virtual QString saveTag() const = 0;
    // Empties the fields of a new record (the date rule and "Да" are applied already).
    virtual void prepareNew() = 0;
    // Fills the fields from the record `q` stands on.
    virtual void loadRecord(const Query& q) = 0;
    // Remembers the values the card shows right after loading a record: a save of it writes only
    // what differs from them.
    virtual void keepLoadedValues() = 0;
    // Writes the card's values as record `id` (0 or less inserts) through the data module's typed
    // save; returns the ID of the row written. Throws DbError.
    virtual int saveValues(int id) = 0;
    // Where the typing starts when the card opens.
    virtual QWidget* firstField() const = 0;
    // Runs at every close.
    virtual void FormClose();

    // Date rule: the date proposes its quarter, then the colour rule.
    void fDATEChange();
    // Colour rule: the chosen quarter in red where it disagrees with the date.
    void rbKV1Change();
    // Sets the quarter from a stored value (1–4), otherwise keeps the date rule's choice.
    void loadQuarter(const Query& q);
    void loadUchet(const Query& q);

    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

    AppContext& ctx_;
    TDM* dm_ = nullptr;
    std::function<void()> chooseBook_;

private:
    QRadioButton* quarterButton(int q) const;
    // True when the record's date is of the book's year, or the user confirms another year.
    bool dateFitsBook();
    QRadioButton* rbKV1 = nullptr;
    QRadioButton* rbKV2 = nullptr;
    QRadioButton* rbKV3 = nullptr;
    QRadioButton* rbKV4 = nullptr;
    QButtonGroup* kvGroup_ = nullptr;
    // The book of the record opened for editing; 0 for a new record or a copy.
    int recordBook_ = 0;
};

// A record card whose values are a `Values`, written by the data module's typed save `save`: a
// record opened for editing writes only what differs from its values as loaded.
template <class Values> class ValuesCard : public RecordCard {
protected:
    using Save = int (TDM::*)(int, const Values&, const std::optional<Values>&);
    ValuesCard(AppContext& ctx, QWidget* parent, const QString& caption, Save save)
        : RecordCard(ctx, parent, caption), save_(save) {}

    // The values as the controls hold them.
    virtual Values values() const = 0;
    void keepLoadedValues() override { loaded_ = values(); }
    int saveValues(int id) override { return (dm_->*save_)(id, values(), loaded_); }

private:
    Save save_;
    std::optional<Values> loaded_;
};

// Clears every choice of an exclusive group (Qt refuses to uncheck the last one otherwise).
void uncheckAll(QButtonGroup* group);
