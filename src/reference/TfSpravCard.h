#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The card of one client, operation or basis.
class TfSpravCard : public QDialog, public IRowCard {
    Q_OBJECT
public:
    TfSpravCard(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void openRow(int id) override;
    int idDBrow = 0;
private:
    AppContext& ctx_;
    Windows& w_;
};
