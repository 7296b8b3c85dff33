#include "TfAktiv.h"

TfAktiv::TfAktiv(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Расход на основные средства или нематериальные активы "));
}

void TfAktiv::Initialize(QObject*, int, const QString&) { exec(); }
