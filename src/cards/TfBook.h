#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

// The book card: one row of S_YEAR.
class TfBook : public QDialog, public IRowCard {
    Q_OBJECT
public:
    TfBook(AppContext& ctx, Windows& w, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void openRow(int id) override;
    int idYEAR = 0;
private:
    AppContext& ctx_;
    Windows& w_;
};
