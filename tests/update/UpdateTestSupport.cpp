/*
 * Supplies the update tests with an event-loop wait, installers signed by the real signing script,
 * and repeatable binary content. SigningKey's constructor must have generated the key file before
 * sign() can use it.
 */
#include "UpdateTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}

namespace {

QByteArray runScript(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(BUKHTON_PYTHON), QStringList{QStringLiteral(BUKHTON_SIGN_SCRIPT)} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

SigningKey::SigningKey() {
    keyFile_ = dir_.filePath(QStringLiteral("test.key"));
    const QByteArray out = runScript({QStringLiteral("--generate"), keyFile_});
    // The first line of the script's output is the public key in hexadecimal; 64 digits give the
    // 32 raw bytes.
    publicKey = QByteArray::fromHex(out.left(out.indexOf('\n')));
}

QByteArray SigningKey::sign(const QByteArray& content, const QString& version) const {
    const QString path = dir_.filePath(QStringLiteral("setup.exe"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(content);
    f.close();
    // The script signs the file in place, so the result is read back from the same path.
    runScript({keyFile_, path, QStringLiteral("--version"), version});
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray installerBytes(int size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The xorshift state must not be zero or it would stay zero; adding at most 255 cannot wrap it
    // there. Equal seeds give equal bytes.
    quint32 x = 2463534242u + quint8(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}
