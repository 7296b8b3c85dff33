/*
 * Declares the card for one asset record. The base classes handle opening, the quarter and saving,
 * while this class supplies the controls, the table name and the exchange of values, with values()
 * as the one way out of the controls for both calculation and save.
 */
#pragma once

#include "RecordCard.h"
#include "RecordStatements.h"

class AmountBox;
class OptionalDateEdit;
class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class QSpinBox;
struct AktivValues;

// The asset expense card: one row of OSNMA with the spreading of its cost over the quarters.
class TfAktiv : public ValuesCard<AktivValues> {
    Q_OBJECT
public:
    TfAktiv(AppContext& ctx, QWidget* parent = nullptr);

    // Fills [11], [12], [13] and [15] from the other fields; nothing is stored until the card is
    // saved.
    void btnCalcClick();

protected:
    QDate quarterDate() const override;
    QString tableName() const override { return QStringLiteral("OSNMA"); }
    QString saveTag() const override { return QStringLiteral("Save/AktivForm"); }
    void prepareNew() override;
    void loadRecord(const Query& q) override;
    AktivValues values() const override;
    QWidget* firstField() const override;

private:
    // The number beside a field is the one in its label on the form. The controls are children of
    // the dialog, which deletes them.
    QPlainTextEdit* fName = nullptr;       // [2]
    QDateEdit* fDATE_PAY = nullptr;        // [3]
    OptionalDateEdit* fDATE_REG = nullptr; // [4]
    OptionalDateEdit* fDATE_USE = nullptr; // [5]
    AmountBox* fSTOIM = nullptr;           // [6]
    QSpinBox* fSROK = nullptr;             // [7]
    AmountBox* fOSTAT = nullptr;           // [8]
    QComboBox* fKVA = nullptr;             // [9]
    AmountBox* fDOL_PER = nullptr;         // [10]
    AmountBox* fDOL_KVA = nullptr;         // [11]
    AmountBox* fSUM_KVA = nullptr;         // [12]
    AmountBox* fSUM_PER = nullptr;         // [13]
    AmountBox* fSUM_PRED = nullptr;        // [14]
    AmountBox* fSUM_POSL = nullptr;        // [15]
    OptionalDateEdit* fDATE_REA = nullptr; // [16]
    QPushButton* btnCalc = nullptr;
    // Runs once, from the constructor; until then the pointers above are null.
    void FormCreate();
};
