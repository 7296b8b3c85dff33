#pragma once

#include <functional>

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"
#include "SpravCardLogic.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDM;

// The card of one client, operation or basis; the list window's mode says which.
class TfSpravCard : public QDialog, public IRowCard {
    Q_OBJECT
public:
    TfSpravCard(AppContext& ctx, QWidget* parent = nullptr);
    // The data module, and the list whose mode says which table the card edits.
    void link(TDM* dm, std::function<TSpravType()> listMode);
    QWidget* widget() override { return this; }
    void openRow(int id) override;
    int idDBrow = 0;

    void FormShow();
    void fNIKExit();
    void btnSaveClick();

    // The entry as the fields hold it, and back.
    SpravEntry entry() const;
    void setEntry(const SpravEntry& e);
    const SpravCardTable& table() const { return table_; }

signals:
    // The entry `id` was written; the card closes next.
    void saved(int id);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The fields, named as here ("fNIK", "fINN", "btnSave", …).
    QLineEdit* fNIK = nullptr;
    QPlainTextEdit* fNAME = nullptr;
    QButtonGroup* TypeRadio = nullptr;
    QRadioButton* rbTypeD = nullptr;
    QRadioButton* rbTypeR = nullptr;
    QRadioButton* rbTypeDR = nullptr;
    QWidget* INNlayout = nullptr;
    QLineEdit* fINN = nullptr;
    QPushButton* btnSave = nullptr;
    void FormCreate();
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    std::function<TSpravType()> listMode_;
    SpravCardTable table_;
};
