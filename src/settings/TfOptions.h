#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The settings window: a frame for import settings that stores nothing.
class TfOptions : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfOptions(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }
private:
    AppContext& ctx_;
    Windows& w_;
};
