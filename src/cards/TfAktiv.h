#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The asset expense card: one row of OSNMA with the spreading calculation.
class TfAktiv : public QDialog, public IRecordCard {
    Q_OBJECT
public:
    TfAktiv(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void Initialize(QObject* sender, int row, const QString& act) override;
private:
    AppContext& ctx_;
    Windows& w_;
};
