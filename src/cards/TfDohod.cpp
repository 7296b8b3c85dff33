#include "TfDohod.h"

TfDohod::TfDohod(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Доход / расход"));
}

void TfDohod::Initialize(QObject*, int, const QString&) { exec(); }
