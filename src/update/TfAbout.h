#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The about window.
class TfAbout : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfAbout(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }
private:
    AppContext& ctx_;
    Windows& w_;
};
