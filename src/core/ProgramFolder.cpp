/*
 * Works out the four folder paths once, when the object is made, and afterwards only hands them
 * out. forExecutable() picks the layout by looking at the disk and takes the user's folders as an
 * argument, so systemUserFolders() is called separately to supply them. Nothing is created until
 * createFolders() is called.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString path) {
    // An empty path stays empty: a slash added to it would turn a relative folder into the root of
    // the disk.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

ProgramFolder::ProgramFolder(const QString& root) {
    const QString r = withSlash(root);
    templates_ = r + QStringLiteral("templates/");
    files_ = r + QStringLiteral("files/");
    update_ = r + QStringLiteral("update/");
    db_ = r + QStringLiteral("db/");
}

ProgramFolder::UserFolders ProgramFolder::systemUserFolders() {
    UserFolders user;
    user.data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    user.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A session without a home still gets a documents folder of its own.
    if (user.documents.isEmpty()) user.documents = QDir::homePath();
    return user;
}

ProgramFolder ProgramFolder::forExecutable(const QString& executableDir, const UserFolders& user) {
    const QString dir = withSlash(QDir(executableDir).absolutePath());
    const QString ownTemplates = dir + QStringLiteral("templates/");
    const bool hasTemplates = QFileInfo(ownTemplates).isDir();
    // Root can write into /usr/bin too: a folder without templates is never taken for a portable one.
    if (hasTemplates && QFileInfo(dir).isWritable()) return ProgramFolder(dir);

    ProgramFolder f;
    f.installed_ = true;
    // For "/usr/bin/" without templates, cleanPath resolves the ".." and gives
    // "/usr/share/bukhton/templates/".
    f.templates_ = hasTemplates
                       ? ownTemplates
                       : withSlash(QDir::cleanPath(dir + QStringLiteral("../share/bukhton/templates")));
    const QString data = withSlash(user.data);
    f.db_ = data + QStringLiteral("db/");
    f.update_ = data + QStringLiteral("update/");
    f.files_ = withSlash(user.documents) + QStringLiteral("Бухтон/");
    return f;
}

void ProgramFolder::createFolders() const {
    makePrivateFolder(db_);
    makePrivateFolder(files_);
}

bool ProgramFolder::makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, since mkdir creates one level only. A path that is its own parent is
    // the root, where the recursion ends.
    if (parent == clean || !makePrivateFolder(parent)) return false;
    // The second check accepts a folder that something else created after the test above.
    return QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
           QFileInfo(clean).isDir();
}
