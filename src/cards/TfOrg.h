#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The organisation card: the one row of S_ORG.
class TfOrg : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfOrg(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }
private:
    AppContext& ctx_;
    Windows& w_;
};
