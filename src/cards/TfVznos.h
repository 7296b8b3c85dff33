#pragma once

#include "RecordCard.h"
#include "RecordStatements.h"

class AmountBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

// The contributions card: one payment of insurance contributions (a row of OPS).
class TfVznos : public ValuesCard<VznosValues> {
    Q_OBJECT
public:
    TfVznos(AppContext& ctx, QWidget* parent = nullptr);

protected:
    QDate quarterDate() const override;
    QString tableName() const override { return QStringLiteral("OPS"); }
    QString saveTag() const override { return QStringLiteral("Save/VznosForm"); }
    void prepareNew() override;
    void loadRecord(const Query& q) override;
    VznosValues values() const override;
    QWidget* firstField() const override;

private:
    QLineEdit* fDOC_NUM = nullptr;
    QDateEdit* fDATE = nullptr;
    QSpinBox* fPERIOD = nullptr; // the year the payment is for
    QComboBox* fTYPE = nullptr;  // the kind
    AmountBox* fOPS = nullptr;   // the amount
    void FormCreate();
};
