#include "TfTorg.h"

TfTorg::TfTorg(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Сумма уплаченного торгового сбора, уменьшающая сумму налога"));
}

void TfTorg::Initialize(QObject*, int, const QString&) { exec(); }
