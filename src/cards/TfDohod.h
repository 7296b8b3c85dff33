#pragma once

#include "RecordCard.h"
#include "RecordStatements.h"

class AmountBox;
class ClickPanel;
class QButtonGroup;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// The income and expense card: creates, edits or copies one row of KNIGA. For a new record the
// first choice of income or expense opens the client and then the operation picker.
class TfDohod : public ValuesCard<DohodValues>, public IPickTarget {
    Q_OBJECT
public:
    TfDohod(AppContext& ctx, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }

    bool incomeChosen() const override;
    void setPickedClient(const QString& nik) override;
    void setPickedOper(const QString& nik) override;
    void setPickedOsnov(const QString& text) override;
    // The reference lists its buttons pick from.
    void setLists(ISpravList* lists) { lists_ = lists; }

    void rbDChange();
    void btGetClientClick();
    void btGetOperClick();
    void btGetOsnClick();

protected:
    QDate quarterDate() const override;
    QString tableName() const override { return QStringLiteral("KNIGA"); }
    QString saveTag() const override { return QStringLiteral("Save/DohodForm"); }
    void prepareNew() override;
    void loadRecord(const Query& q) override;
    DohodValues values() const override;
    QWidget* firstField() const override;
    void FormClose() override;

private:
    ClickPanel* Panel1 = nullptr;
    ClickPanel* Panel2 = nullptr;
    QRadioButton* rbD = nullptr;
    QRadioButton* rbR = nullptr;
    QWidget* MainLayout = nullptr;
    QLineEdit* fCLIENT = nullptr;
    QToolButton* btGetClient = nullptr;
    QLineEdit* fOPER = nullptr;
    QToolButton* btGetOper = nullptr;
    QDateEdit* fDATE = nullptr;
    QLineEdit* fDOC_NUM = nullptr;
    AmountBox* fSUMM = nullptr;
    QPlainTextEdit* fOSNOV = nullptr;
    QToolButton* btGetOsn = nullptr;
    void FormCreate();
    void setMainEnabled(bool on);
    QButtonGroup* typeGroup_ = nullptr;
    ISpravList* lists_ = nullptr;
};
