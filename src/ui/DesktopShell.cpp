#include "DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool DesktopShell::open(const QString& target, QString* error) {
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(target) : QUrl(target);
    if (QDesktopServices::openUrl(url)) return true;
    if (error) *error = QStringLiteral("Нет программы для открытия: ") + target;
    return false;
}
