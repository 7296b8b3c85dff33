#pragma once

#include "RecordCard.h"
#include "RecordStatements.h"

class AmountBox;
class QDateEdit;
class QLineEdit;

// The trade fee card: one row of TORG. The date and the period stay from one payment to the next.
class TfTorg : public ValuesCard<TorgValues> {
    Q_OBJECT
public:
    TfTorg(AppContext& ctx, QWidget* parent = nullptr);

protected:
    QDate quarterDate() const override;
    QString tableName() const override { return QStringLiteral("TORG"); }
    QString saveTag() const override { return QStringLiteral("Save/TorgForm"); }
    void prepareNew() override;
    void loadRecord(const Query& q) override;
    TorgValues values() const override;
    QWidget* firstField() const override;

private:
    QLineEdit* fDOC_NUM = nullptr;
    QDateEdit* fDATE = nullptr;
    QLineEdit* fPERIOD = nullptr; // [3]
    AmountBox* fSUMM = nullptr;   // [4]
    void FormCreate();
};
