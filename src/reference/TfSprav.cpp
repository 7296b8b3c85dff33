#include "TfSprav.h"

TfSprav::TfSprav(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Справочник"));
}

void TfSprav::open(TSpravType mode, QWidget*) { fSpravType = mode; exec(); }
void TfSprav::FormShow() {}
