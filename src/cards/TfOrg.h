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

// The organisation card: the one row of S_ORG.
class TfOrg : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfOrg(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }

    void FormShow();
    void OrgTypeBoxChange();
    void btnSaveClick();
    void done(int result) override;

    OrgRecord record() const;
    void setRecord(const OrgRecord& r);

    QComboBox* OrgTypeBox = nullptr;
    QPlainTextEdit* fName = nullptr;
    QLineEdit* fINN = nullptr;
    QWidget* KPPLayout = nullptr;
    QLineEdit* fKPP = nullptr;
    QLineEdit* fOKPO = nullptr;
    QPlainTextEdit* fAdres = nullptr;
    QPlainTextEdit* fBank = nullptr;
    QPushButton* btnSave = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    AppContext& ctx_;
    Windows& w_;
    // Whether the show read the table, and which row it found.
    bool read_ = false;
    std::optional<qint64> rowid_;
};
