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
    // The bytes of `content`, the installer's version and their signature, made by the script. The
    // default version is newer than any the program will reach.
    QByteArray sign(const QByteArray& content, const QString& version = QStringLiteral("99.0")) const;

private:
    QTemporaryDir dir_;
    QString keyFile_;
};

// Bytes that look nothing like text, `size` long.
QByteArray installerBytes(int size, char seed);
