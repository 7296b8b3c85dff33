#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The reference list window: clients, operations, bases and books; the picker of the income card.
class TfSprav : public QDialog, public ISpravList {
    Q_OBJECT
public:
    TfSprav(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void open(TSpravType mode, QWidget* owner) override;
    TSpravType spravType() const override { return fSpravType; }
    void FormShow() override;
    TSpravType fSpravType = TSpravType::stClient;
private:
    AppContext& ctx_;
    Windows& w_;
};
