#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The trade fee card: one row of TORG.
class TfTorg : public QDialog, public IRecordCard {
    Q_OBJECT
public:
    TfTorg(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void Initialize(QObject* sender, int row, const QString& act) override;
private:
    AppContext& ctx_;
    Windows& w_;
};
