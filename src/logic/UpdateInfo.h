#pragma once

#include <QString>

// What the version file says, read against this program's own version. Plain text in, plain values
// out, so the comparison rules can be checked without a server.
struct UpdateInfo {
    // "Актуальная версия: " with the whole normalised text; for a failed check, what the window says instead.
    QString memo;
    // The first line of the text; "0" when the file could not be read.
    QString lastVersion = QStringLiteral("0");
    bool needUpdate = false;
    // The server gave no answer (unreachable, an error status, an empty file): nothing is known
    // about the versions, and the window says so.
    bool failed = false;

    // `text` is the version file's body or "недоступно".
    static UpdateInfo parse(const QString& text, const QString& nowVersion);
};

// The answer of a version check that failed for any reason.
QString unavailableText();
// What the update window says when the check failed.
QString checkFailedText();

// True when `candidate` is a version number (digits and dots only) greater than `current`.
// Parts are compared as numbers, so 1.10 is newer than 1.9 and 1.3 equals 1.3.0.
bool isNewerVersion(const QString& candidate, const QString& current);

QString versionFileUrl(const QString& baseUrl);
// The installer's address. The values are appended as they are: a download is only offered for a
// version of digits and dots, and Base64 needs no escaping in a query.
QString installerUrl(const QString& baseUrl, const QString& lastVersion, const QString& inn);

// The download label: the amounts when the server announced a length, else the speed.
QString progressText(qint64 contentLength, qint64 readCount, qint64 elapsedMs);
