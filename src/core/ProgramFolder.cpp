#include "ProgramFolder.h"

ProgramFolder::ProgramFolder(const QString& root) : root_(root) {
    if (!root_.isEmpty() && !root_.endsWith(QLatin1Char('/'))) root_ += QLatin1Char('/');
}
