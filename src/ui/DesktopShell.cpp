/*
 * Hands targets to the desktop through Qt, and separately asks xdg-mime whether a file's type has
 * a handler.
 */
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

bool DesktopShell::open(const QString& target, QString* error) {
    // An existing path becomes a file URL; anything else, such as a mailto: link, is parsed as
    // written.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    if (QDesktopServices::openUrl(url)) return true;
    if (error) *error = QStringLiteral("Нет программы для открытия: ") + target;
    return false;
}

bool DesktopShell::canOpen(const QString& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) return false;
    QProcess query;
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                       QMimeDatabase().mimeTypeForFile(file).name()});
    // Blocks the caller for up to five seconds; a timeout, crash or non-zero exit counts as no
    // handler.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}
