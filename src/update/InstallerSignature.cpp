/*
 * Checks a downloaded update file against an Ed25519 key and afterwards strips its trailer. Both
 * functions count the layout from the end of the file: content, version field, signature.
 * verifyInstaller reads the version only once the signature covering it has held.
 * writeSignedContent checks no signature itself, so call it only on a file that verifyInstaller
 * has accepted.
 */
#include "InstallerSignature.h"

#include <QFile>
#include <QSaveFile>
#include <QVersionNumber>

#include <sodium.h>

namespace {

// The public half of the publisher's signing key. The secret half never enters the repository.
constexpr unsigned char kPublicKey[crypto_sign_PUBLICKEYBYTES] = {
    0xc9, 0x68, 0xc8, 0xd1, 0x3d, 0x5f, 0xdd, 0x26, 0x4f, 0x19, 0x32, 0x5c, 0xc2, 0x1e, 0xc1, 0x04,
    0x82, 0xc4, 0xcd, 0x5f, 0x6b, 0xbf, 0x94, 0x1d, 0x26, 0x33, 0x8f, 0x96, 0xdc, 0x75, 0x46, 0x41};

constexpr qint64 kVersionBytes = 32;

// The version field: digits and points, then NUL bytes to its end; anything else reads as no version.
QVersionNumber signedVersion(const uchar* field) {
    qint64 n = 0;
    while (n < kVersionBytes && field[n] != 0)
        ++n;
    // A byte after the first NUL rejects the whole field: "1.2", NUL, "9" is no version, not 1.2.
    for (qint64 i = n; i < kVersionBytes; ++i)
        if (field[i] != 0) return {};
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(field), n);
    qsizetype end = 0;
    const QVersionNumber v = QVersionNumber::fromString(text, &end);
    // Parsing stops at the first character that does not fit: "1.2-beta" ends at 3 of 8 characters
    // and gives a null version.
    return end == text.size() ? v : QVersionNumber();
}

} // namespace

QByteArray installerPublicKey() {
    return QByteArray(reinterpret_cast<const char*>(kPublicKey), sizeof kPublicKey);
}

bool verifyInstaller(const QString& path, const QByteArray& publicKey, const QString& runningVersion,
                     QString* reason, QString* signedVersionText) {
    const QString notAuthentic = QStringLiteral("Подлинность файла обновления не подтверждена.");
    // Returns 1 when the library is already initialised, so only a negative result is a failure.
    if (sodium_init() < 0) {
        *reason = QStringLiteral("Не удалось проверить подлинность файла обновления.");
        return false;
    }
    // libsodium takes the key as a bare pointer and reads 32 bytes; a shorter array would be read
    // past its end.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        *reason = notAuthentic;
        return false;
    }
    QFile file(path);
    if (!file.exists()) {
        *reason = QStringLiteral("Файл обновления не найден.");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("Не удалось прочитать файл обновления: ") + file.errorString();
        return false;
    }
    const qint64 size = file.size();
    // Below 32 + 64 = 96 bytes the offsets computed further down would be negative.
    if (size < kVersionBytes + qint64(crypto_sign_BYTES)) {
        *reason = notAuthentic;
        return false;
    }
    // Installers run to tens of megabytes: map the file rather than read it into memory.
    const uchar* data = file.map(0, size);
    // Declared outside the fallback branch because data points into it until the function returns.
    QByteArray copy;
    if (!data) {
        copy = file.readAll();
        if (copy.size() != size) {
            *reason = QStringLiteral("Не удалось прочитать файл обновления: ") + file.errorString();
            return false;
        }
        data = reinterpret_cast<const uchar*>(copy.constData());
    }
    // For a file of 1000 bytes the signature starts at 936 and the version field at 904, inside
    // the signed range.
    const qint64 signedLength = size - crypto_sign_BYTES;
    const bool ok =
        crypto_sign_verify_detached(data + signedLength, data, static_cast<unsigned long long>(signedLength),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    if (!ok) {
        *reason = notAuthentic;
        return false;
    }
    const QVersionNumber version = signedVersion(data + signedLength - kVersionBytes);
    const QVersionNumber running = QVersionNumber::fromString(runningVersion);
    if (version.isNull()) {
        *reason = notAuthentic;
        return false;
    }
    // Compared number by number, not as text: 1.10 is newer than 1.9. An equal version is refused
    // too.
    if (version <= running) {
        *reason = QStringLiteral("Файл обновления содержит версию %1, не новее установленной (%2): "
                                 "он не будет запущен.")
                      .arg(version.toString(), running.toString());
        return false;
    }
    // Rebuilt from the parsed numbers, so it holds only digits and points; the update window puts
    // it into a file name.
    if (signedVersionText) *signedVersionText = version.toString();
    return true;
}

bool writeSignedContent(const QString& path, const QString& target, QString* reason) {
    QFile in(path);
    QSaveFile out(target);
    // A missing file has size 0, which makes this -96 and fails the test below.
    const qint64 content = in.size() - kVersionBytes - qint64(crypto_sign_BYTES);
    bool ok = content > 0 && in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    for (qint64 left = content; ok && left > 0;) {
        const QByteArray chunk = in.read(qMin<qint64>(left, 1 << 20));
        // An empty chunk means a read error or an early end; without this test the loop would
        // never advance.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        left -= chunk.size();
    }
    // The target appears under its name only here; on any earlier failure the temporary file is
    // dropped.
    if (ok && out.commit()) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    *reason = QStringLiteral("Не удалось сохранить пакет обновления %1: %2")
                  .arg(target, out.errorString().isEmpty() ? in.errorString() : out.errorString());
    return false;
}
