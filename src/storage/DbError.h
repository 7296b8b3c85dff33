#pragma once

#include <stdexcept>

#include <QString>

// A database failure carrying SQLite's own message and its extended result code.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int extendedCode)
        : std::runtime_error(message.toStdString()), text_(message), code_(extendedCode) {}

    const QString& text() const { return text_; }
    int extendedCode() const { return code_; }
    bool isUniqueViolation() const;
    bool isForeignKeyViolation() const;

private:
    QString text_;
    int code_;
};

// Any failure whose text the user should see as it is (file errors, conversions).
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The error text of any exception, for messages shown to the user.
QString errorText(const std::exception& e);
