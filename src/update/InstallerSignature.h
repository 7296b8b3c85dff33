#pragma once

#include <QByteArray>
#include <QString>

// The authenticity check of a downloaded installer: the file ends with a 64-byte Ed25519 signature
// of every byte before it, made by scripts/sign-installer with the publisher's secret key.

// The publisher's public key, 32 bytes, built into the program.
QByteArray installerPublicKey();

// True when the signature at the end of `path` verifies against `publicKey`; otherwise false with a
// reason the user can read.
bool verifyInstaller(const QString& path, const QByteArray& publicKey, QString* reason);
