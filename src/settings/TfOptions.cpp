#include "TfOptions.h"

TfOptions::TfOptions(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Настройки"));
}

