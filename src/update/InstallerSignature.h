#pragma once

#include <QByteArray>
#include <QString>

// The authenticity check of a downloaded installer: the file ends with the installer's version (32 bytes
// of ASCII text padded with NUL bytes) and a 64-byte Ed25519 signature of every byte before it, made
// by scripts/sign-installer with the publisher's secret key. The version is signed so that an older,
// genuinely signed installer cannot be passed off as an update.

// The publisher's public key, 32 bytes, built into the program.
QByteArray installerPublicKey();

// True when the signature at the end of `path` verifies against `publicKey` and the signed version is
// newer than `runningVersion`; otherwise false with a reason the user can read.
// `signedVersion`, when given, gets the version the file carries.
bool verifyInstaller(const QString& path, const QByteArray& publicKey, const QString& runningVersion,
                     QString* reason, QString* signedVersion = nullptr);

// Writes the signed content of a verified installer (the file without its version and signature) to
// `target`, readable by the owner only; false with a reason the user can read when it cannot.
bool writeSignedContent(const QString& path, const QString& target, QString* reason);
