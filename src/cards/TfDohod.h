#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The income and expense card: creates, edits or copies one row of KNIGA.
class TfDohod : public QDialog, public IRecordCard, public IPickTarget {
    Q_OBJECT
public:
    TfDohod(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void Initialize(QObject* sender, int row, const QString& act) override;
    bool incomeChosen() const override { return true; }
    void setPickedClient(const QString&) override {}
    void setPickedOper(const QString&) override {}
    void setPickedOsnov(const QString&) override {}

private:
    AppContext& ctx_;
    Windows& w_;
};
