#pragma once

#include <array>

#include <QDialog>

#include "AppContext.h"
#include "BookRecord.h"
#include "Interfaces.h"
#include "TaxSettings.h"

class AmountBox;
class OptionalDateEdit;
class QDateEdit;
class QCheckBox;
class QComboBox;
class QTabWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDM;

// The book card: one row of S_YEAR, the header of one year's book.
class TfBook : public QDialog, public IRowCard {
    Q_OBJECT
public:
    TfBook(AppContext& ctx, QWidget* parent = nullptr);
    // The data module, made after the card; given once it exists.
    void setDataModule(TDM* dm) { dm_ = dm; }
    QWidget* widget() override { return this; }
    void openRow(int id) override;
    void openRowOnPage(int id, const QString& page) override;
    int idYEAR = 0;

    void FormShow();
    void fYEARChange();
    void fDATE_SChange();
    void btnSaveClick();
    void done(int result) override;

    // The book as the fields hold it, and back.
    BookRecord record() const;
    void setRecord(const BookRecord& b);
    // The page "Налог": the settings as typed (the rate only when it reads), and back.
    TaxSettings taxSettings() const;
    void setTaxSettings(const TaxSettings& s);
    void fOBJChange();

signals:
    // The book `id` was written; the card closes next.
    void saved(int id);
    // The card closed, saved or not: the active book may be another now.
    void closed();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* fNAME = nullptr;
    QSpinBox* fYEAR = nullptr;
    // The date the book was opened is always given; only the patent term may stay empty.
    QDateEdit* fDATE = nullptr;
    AmountBox* fR1S030 = nullptr;
    // fG020 .. fG110 and fS020 .. fS110.
    std::array<QSpinBox*, 10> fG{};
    std::array<AmountBox*, 10> fS{};
    QLineEdit* fSUBRF = nullptr;
    QLineEdit* fOKATO = nullptr;
    QLineEdit* fPATENT = nullptr;
    OptionalDateEdit* fDATE_S = nullptr;
    OptionalDateEdit* fDATE_E = nullptr;
    AmountBox* fOPB = nullptr;
    QCheckBox* fDEFAULT = nullptr;
    QPushButton* btnSave = nullptr;
    QTabWidget* pages = nullptr;
    QComboBox* fOBJ = nullptr;
    QLineEdit* fSTAVKA = nullptr;
    QCheckBox* fRABOT = nullptr;
    QLineEdit* fOKTMO = nullptr;
    QCheckBox* fFIKS_KV1 = nullptr;
    // The basis of a reduced rate: article, point and subpoint of the regional law; shown only for a
    // rate below the object's standard one.
    QWidget* rateBasisRow = nullptr;
    std::array<QLineEdit*, 3> fSTAVKA_OSN{};
    void showRateBasis();
    void FormCreate();
    QWidget* makeTaxPage();
    AppContext& ctx_;
    TDM* dm_ = nullptr;
    // Set while the card fills its fields: the year and patent rules answer only the user.
    bool loading_ = false;
};

// "dd.MM.yyyy", or an empty text when the field holds no date; and back (unreadable: empty).
QString dateFieldText(const OptionalDateEdit* edit);
void setDateFieldText(OptionalDateEdit* edit, const QString& text);
QString dateFieldText(const QDateEdit* edit);
