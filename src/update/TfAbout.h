#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

class QLabel;

// The about window: name, logo, version, the publisher's addresses and the way to the update window.
class TfAbout : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfAbout(AppContext& ctx, QWidget* parent = nullptr);
    // The update window its "Проверить обновление" asks the server again through and opens.
    void setUpdateWindow(IUpdateWindow* update) { update_ = update; }
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }

private:
    void FormCreate();
    void btnCheckVersionClick();
    void openLink(const QString& address);

    AppContext& ctx_;
    IUpdateWindow* update_ = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* Label2 = nullptr;
};
