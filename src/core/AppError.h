#pragma once

#include <stdexcept>

#include <QString>

// Any failure whose text the user should see as it is (file errors, conversions, database errors).
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The error text of any exception, for messages shown to the user.
QString errorText(const std::exception& e);
