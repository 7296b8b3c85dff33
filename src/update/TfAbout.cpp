#include "TfAbout.h"

TfAbout::TfAbout(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("О программе \"Бухтон\""));
}

