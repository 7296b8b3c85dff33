#pragma once

#include <QMainWindow>

#include "AppContext.h"
#include "Interfaces.h"

class QLabel;

// The main window: menu, status bar and the stacked register views.
class TfMain : public QMainWindow, public IMainWindow {
    Q_OBJECT
public:
    TfMain(AppContext& ctx, Windows& w, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setActiveBookLabel() override;
    void acDohodExecute() override {}
    void acAktivExecute() override {}
    void acTorgSborExecute() override {}
    void acBookOpenExecute() override;
    void acOrgOpenExecute() override;
    bool dohodVisible() const override { return false; }
    int idYEAR() const override { return idYEAR_; }
    void grDohodUpdate(const QString&) override {}

    // The start-up steps run when the window is first shown; public so tests can run them.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    AppContext& ctx_;
    Windows& w_;
    int idYEAR_ = 0;
    bool shown_ = false;
    QLabel* lblActiveBook = nullptr;
};
