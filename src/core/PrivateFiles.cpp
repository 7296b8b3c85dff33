/*
 * Creates folders and files through POSIX calls that take the mode themselves, so an entry has
 * owner-only permissions from the moment it exists.
 */
#include "PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

bool makePrivatePath(const QString& dir) {
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    if (QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivatePath(parent)) return false;
    // mkdir applies the umask, which can only take permissions away: 0700 stays 0700 or less.
    return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || QFileInfo(path).isDir();
}

void createPrivateFile(const QString& file) {
    // O_EXCL makes the call fail on an existing file, whose content and mode therefore stay
    // untouched.
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
}
