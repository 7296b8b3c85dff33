#include "TfUpdate.h"

TfUpdate::TfUpdate(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Проверка обновления"));
}

