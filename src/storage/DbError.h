#pragma once

#include <QString>

#include "AppError.h"

// A database failure carrying SQLite's own message and its extended result code.
class DbError : public AppError {
public:
    DbError(const QString& message, int extendedCode) : AppError(message), code_(extendedCode) {}

    int extendedCode() const { return code_; }
    bool isUniqueViolation() const;
    bool isForeignKeyViolation() const;

private:
    int code_;
};
