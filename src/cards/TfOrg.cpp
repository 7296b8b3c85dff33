#include "TfOrg.h"

TfOrg::TfOrg(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Организация"));
}

