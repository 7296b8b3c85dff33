#include "TfSpravCard.h"

TfSpravCard::TfSpravCard(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Карточка"));
}

void TfSpravCard::openRow(int id) { idDBrow = id; exec(); }
