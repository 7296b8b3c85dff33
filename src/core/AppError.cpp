/*
 * Gives any exception's user text, keeping an AppError's QString unconverted.
 */
#include "AppError.h"

QString errorText(const std::exception& e) {
    if (auto* app = dynamic_cast<const AppError*>(&e)) return app->text();
    return QString::fromUtf8(e.what());
}
