#include "TfBook.h"

TfBook::TfBook(AppContext& ctx, Windows& w, QWidget* parent) : QDialog(parent), ctx_(ctx), w_(w) {
    setWindowTitle(QStringLiteral("Карточка книги"));
}

void TfBook::openRow(int id) { idYEAR = id; exec(); }
