#pragma once

#include <memory>

class QFileDialog;
class QWidget;

// The dialog the statement import opens: Qt's own, in Russian, its list in detail with the date
// column as wide as its dates.
std::unique_ptr<QFileDialog> statementFileDialog(QWidget* parent);
