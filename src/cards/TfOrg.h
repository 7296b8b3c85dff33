#pragma once

#include <optional>

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"
#include "OrgRecord.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDM;

// The organisation card: the one row of S_ORG.
class TfOrg : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfOrg(AppContext& ctx, QWidget* parent = nullptr);
    // The data module, made after the card; given once it exists.
    void setDataModule(TDM* dm) { dm_ = dm; }
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }

    void FormShow();
    void OrgTypeBoxChange();
    void btnSaveClick();
    void done(int result) override;

    OrgRecord record() const;
    void setRecord(const OrgRecord& r);

signals:
    // The organisation was written; the card closes next.
    void saved();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QComboBox* OrgTypeBox = nullptr;
    QPlainTextEdit* fName = nullptr;
    QLineEdit* fINN = nullptr;
    QWidget* KPPLayout = nullptr;
    QLineEdit* fKPP = nullptr;
    QLineEdit* fOKPO = nullptr;
    QPlainTextEdit* fAdres = nullptr;
    QPlainTextEdit* fBank = nullptr;
    QPushButton* btnSave = nullptr;
    void FormCreate();
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    // Whether the show read the table, and which row it found.
    bool read_ = false;
    std::optional<qint64> rowid_;
};
