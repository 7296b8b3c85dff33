/*
 * Reads the version text of the update server, builds the addresses of the version file and the
 * installer, and words the download progress. UpdateInfo::parse takes the first line as the latest
 * version and compares it with the running one through isNewerVersion, where readVersion refuses
 * whatever is not a plain version number. The functions work on their arguments alone, and none of
 * them opens a connection.
 */
#include "UpdateInfo.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVersionNumber>

#include "Functions.h"

namespace {

// A version the program can act on: nothing but numbers and dots, so it also goes into a URL as is.
bool readVersion(const QString& text, QVersionNumber* out) {
    qsizetype suffix = 0;
    // fromString() stops at the first character it cannot use and reports its position: "1.3beta"
    // stops at 3, short of the length 7, and is refused.
    const QVersionNumber v = QVersionNumber::fromString(text, &suffix);
    if (v.isNull() || suffix != text.size()) return false;
    *out = v.normalized();
    return true;
}

} // namespace

QString unavailableText() {
    return QStringLiteral("недоступно");
}

QString checkFailedText() {
    return QStringLiteral("Не удалось проверить обновление: сервер обновлений не ответил.");
}

bool isNewerVersion(const QString& candidate, const QString& current) {
    QVersionNumber last, now;
    // An unreadable version on either side counts as no update, so a web page served in place of
    // the version file offers no download.
    if (!readVersion(candidate.trimmed(), &last) || !readVersion(current.trimmed(), &now)) return false;
    return QVersionNumber::compare(last, now) > 0;
}

UpdateInfo UpdateInfo::parse(const QString& text, const QString& nowVersion) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QString normalised = text.split(lineBreak).join(QLatin1Char('\n')).trimmed();
    UpdateInfo info;
    info.memo = QStringLiteral("Актуальная версия: ") + normalised;
    const QString first = normalised.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (normalised.isEmpty() || first == unavailableText()) {
        info.failed = true;
        info.memo = checkFailedText() +
                    QStringLiteral("\nПроверьте подключение к интернету и нажмите «Проверить обновление» "
                                   "в окне «О программе».");
        return info;
    }
    // Kept as read even when it is no version number; needUpdate is then false.
    info.lastVersion = first;
    info.needUpdate = isNewerVersion(first, nowVersion);
    return info;
}

QString versionFileUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/jdownloads/soft-update/Bukhton_last-ver.txt");
}

QString installerUrl(const QString& baseUrl, const QString& lastVersion, const QString& inn) {
    return baseUrl + QStringLiteral("/jdownloads/soft-update/DownloadLastUpdate.php?app=Bukhton&ver=") +
           lastVersion + QStringLiteral("&params=") + encodeBase64(QStringLiteral("INN=") + inn);
}

QString progressText(qint64 contentLength, qint64 readCount, qint64 elapsedMs) {
    if (contentLength > 5)
        return QStringLiteral("Загружено: %1 KB из %2 KB").arg(readCount / 1024).arg(contentLength / 1024);
    // Before the first millisecond has passed the speed is taken over one millisecond.
    const qint64 speed = readCount * 1000 / qMax<qint64>(elapsedMs, 1);
    // 2048000 bytes in 1000 ms make 2048000 bytes a second, shown as 2000 KB/s.
    return QStringLiteral("Скорость загрузки: %1 KB/s").arg(speed / 1024);
}
