#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The update window: the start-up version check and the installer download.
class TfUpdate : public QDialog, public IUpdateWindow {
    Q_OBJECT
public:
    TfUpdate(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }
    bool needUpdate() const override { return NeedUpdate; }
    bool NeedUpdate = false;
private:
    AppContext& ctx_;
    Windows& w_;
};
