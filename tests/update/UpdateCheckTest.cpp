/*
 * Checks the two decisions an update rests on: what text the version check takes from the server,
 * and which installer files pass verification. The version tests run UpdateCheck against a local
 * server in the same thread, so getUpdateInfo() has to process events while it waits, or the
 * server could not answer. The signature test writes altered and intact files to disk and compares
 * verdict and reason for each.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Functions.h"
#include "HttpTestServer.h"
#include "InstallerSignature.h"
#include "UpdateCheck.h"
#include "UpdateTestSupport.h"

namespace {

const QByteArray kVersionPath = "/jdownloads/soft-update/Bukhton_last-ver.txt";

} // namespace

TEST(UpdateCheck, ReturnsTheVersionFileFromTheServer) {
    HttpTestServer server;
    HttpTestServer::Response r;
    r.body = QString::fromUtf8("1.4\r\nИсправлены ошибки.\r\n").toUtf8();
    server.route(kVersionPath, r);
    EXPECT_EQ(UpdateCheck(server.baseUrl(), 5000).getUpdateInfo(), QString::fromUtf8(r.body));
    EXPECT_EQ(server.requests, QStringList{"GET " + QString::fromLatin1(kVersionPath)});
}

// A reply of any size is read only up to the limit, in whole lines; the rest is never taken in.
TEST(UpdateCheck, ReadsOnlyTheBeginningOfAnEnormousReply) {
    constexpr qint64 limit = UpdateCheck::kMaxVersionFileBytes;
    const QByteArray head = QString::fromUtf8("1.4\r\nИсправлены ошибки.\r\n").toUtf8();
    const QByteArray filled = head + QByteArray(limit - head.size(), 'y');
    // The first body's line of x does not end within the limit, so the unfinished line is dropped
    // and only the head remains. In the second each newline completes a line, so exactly limit
    // bytes survive. The third is exactly limit bytes long and is kept whole, although its last
    // line has no newline.
    const struct {
        const char* name;
        QByteArray body;
        QByteArray text;
    } cases[] = {
        {"one long line after the notes", head + QByteArray(8 * 1024 * 1024, 'x'), head},
        {"many lines", head + QByteArray(4 * 1024 * 1024, '\n'),
         head + QByteArray(limit - head.size(), '\n')},
        {"just the limit", filled, filled},
    };
    for (const auto& c : cases) {
        HttpTestServer server;
        HttpTestServer::Response r;
        r.body = c.body;
        server.route(kVersionPath, r);
        EXPECT_EQ(UpdateCheck(server.baseUrl(), 30000).getUpdateInfo(), QString::fromUtf8(c.text)) << c.name;
    }
}

// Every way of not getting the file ends in "недоступно", and none of them holds the caller for ever.
TEST(UpdateCheck, AnyFailureIsUnavailableAndEndsPromptly) {
    HttpTestServer notFound;
    HttpTestServer serverError;
    HttpTestServer::Response broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    // The body reads like a valid version, so the case passes only if the status decides and the
    // body of an error answer is ignored.
    broken.body = "1.9";
    serverError.route(kVersionPath, broken);
    HttpTestServer silent;
    silent.setSilent(true);
    quint16 closedPort;
    {
        // Listening and then going out of scope yields a port number that was free a moment ago
        // and that this test no longer serves.
        HttpTestServer gone;
        closedPort = gone.port();
    }
    const struct {
        const char* name;
        QString base;
    } cases[] = {
        {"404", notFound.baseUrl()},
        {"500", serverError.baseUrl()},
        {"closed port", QStringLiteral("http://127.0.0.1:%1").arg(closedPort)},
        {"accepts and never answers", silent.baseUrl()},
        {"no address at all", QString()},
    };
    // The silent server never answers, so any return from it at all is the time limit at work:
    // without the limit the call would hold forever and the test would be stopped as hung.
    for (const auto& c : cases)
        EXPECT_EQ(UpdateCheck(c.base, 1000).getUpdateInfo(), "недоступно") << c.name;
}

TEST(InstallerSignature, AcceptsOnlyTheExactSignedBytes) {
    SigningKey key;
    SigningKey otherKey;
    ASSERT_EQ(key.publicKey.size(), 32);
    const QByteArray content = installerBytes(100000, 1);
    const QByteArray signedFile = key.sign(content);
    // The script leaves the content untouched at the front and appends 96 bytes, the version and
    // the signature.
    ASSERT_EQ(signedFile.size(), content.size() + 32 + 64);
    ASSERT_EQ(signedFile.left(content.size()), content);
    // The version travels under the signature: raising it by hand breaks the signature.
    QByteArray raisedVersion = key.sign(content, QStringLiteral("1.2"));
    // The version starts right after the content, so this turns 1.2 into 9.2 while the signature
    // still covers 1.2.
    raisedVersion[content.size()] = '9';

    QByteArray tamperedBody = signedFile;
    tamperedBody[500] = char(tamperedBody[500] ^ 1);
    QByteArray tamperedSignature = signedFile;
    tamperedSignature[signedFile.size() - 1] = char(tamperedSignature[signedFile.size() - 1] ^ 0x80);
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray key;
        bool ok;
    } cases[] = {
        {"signed", signedFile, key.publicKey, true},
        {"one body bit changed", tamperedBody, key.publicKey, false},
        {"one signature bit changed", tamperedSignature, key.publicKey, false},
        {"signed by another key", otherKey.sign(content), key.publicKey, false},
        {"not signed at all", content, key.publicKey, false},
        {"bytes appended after signing", signedFile + "x", key.publicKey, false},
        {"shorter than a signature", signedFile.right(64), key.publicKey, false},
        {"empty", QByteArray(), key.publicKey, false},
        {"the built-in key does not take a test key's signature", signedFile, installerPublicKey(), false},
        {"signed, but the running version itself", key.sign(content, QStringLiteral("1.3.0.0")),
         key.publicKey, false},
        {"signed, but older than the running version", key.sign(content, QStringLiteral("1.2.9")),
         key.publicKey, false},
        {"signed older version raised by hand", raisedVersion, key.publicKey, false},
        {"signed, the next build", key.sign(content, QStringLiteral("1.3.0.1")), key.publicKey, true},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // All cases share one path, so each write has to replace the previous file entirely, and
        // close() has to flush it before verifyInstaller() opens the file by name.
        const QString path = dir.filePath("setup.exe");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QString reason;
        EXPECT_EQ(verifyInstaller(path, c.key, QStringLiteral("1.3.0.0"), &reason), c.ok) << c.name;
        // A reason must be given exactly when the file is refused; an accepted file leaves it
        // empty.
        EXPECT_EQ(reason.isEmpty(), c.ok) << c.name;
    }
    QString reason;
    EXPECT_FALSE(
        verifyInstaller(dir.filePath("missing.exe"), key.publicKey, QStringLiteral("1.3.0.0"), &reason));
    EXPECT_EQ(reason, "Файл обновления не найден.");
}
