#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
bool waitFor(const std::function<bool()>& done, int ms = 10000);

// A signing key made by scripts/sign-installer in a temporary folder, as the publisher makes one.
class SigningKey {
public:
    SigningKey();
    QByteArray publicKey; // 32 raw bytes
    // The bytes of `content` followed by their signature, made by the script.
    QByteArray sign(const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    QString keyFile_;
};

// Bytes that look nothing like text, `size` long.
QByteArray installerBytes(int size, char seed);
