#include "DbSafety.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include "DataM.h"
#include "Database.h"
#include "DbError.h"
#include "Dialogs.h"
#include "PrivateFiles.h"

namespace {

const QString kFile = QStringLiteral("bukhton.db");
const QString kPrefix = QStringLiteral("bukhton-");
const QString kStamp = QStringLiteral("yyyy-MM-dd-HHmmss");

// Copies every page of `from` into `to` in one step of SQLite's online backup.
void copyDatabase(Database& to, Database& from) {
    sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!b) to.fail();
    const int step = sqlite3_backup_step(b, -1);
    if (sqlite3_backup_finish(b) != SQLITE_OK) to.fail();
    if (step != SQLITE_DONE) from.fail();
}

QString problemOf(sqlite3* db, bool quick) {
    sqlite3_stmt* st = nullptr;
    const char* sql = quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        // A file too damaged to prepare even the check is damaged.
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
    QString result;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        result = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    return result == QLatin1String("ok") ? QString() : result;
}

struct Column {
    QString name, type, dflt;
    bool notNull = false, pk = false;
};

QList<Column> columnsOf(Database& db, const QString& table) {
    QList<Column> cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) db.fail();
    auto text = [st](int i) {
        const auto* t = sqlite3_column_text(st, i);
        return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        cols.append(
            {text(1), text(2), text(4), sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5) != 0});
    sqlite3_finalize(st);
    return cols;
}

QStringList tablesOf(Database& db) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(),
                           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                           "ORDER BY rowid",
                           -1, &st, nullptr) != SQLITE_OK)
        db.fail();
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Columns marked UNIQUE in the script: SQLite cannot add them to an existing table.
bool declaredUnique(const QString& script, const QString& table, const QString& column) {
    const qsizetype at = script.indexOf(QStringLiteral("\"%1\" (").arg(table));
    const qsizetype end = script.indexOf(QStringLiteral(");"), at);
    const QString body = script.mid(at, end - at);
    const QRegularExpression re(QStringLiteral("\"%1\"\\t[^\\n]*UNIQUE").arg(column));
    return re.match(body).hasMatch();
}

} // namespace

namespace backups {

namespace {

// "bukhton-2024-05-31-142501[-2][-checked].db": the moment, a number for a second copy within the same
// second, and the mark of a copy whose content passed the full integrity check.
const QRegularExpression& namePattern() {
    static const QRegularExpression re(
        QStringLiteral("^bukhton-(\\d{4}-\\d\\d-\\d\\d-\\d{6})(?:-(\\d+))?(-checked)?\\.db$"));
    return re;
}

const QString kChecked = QStringLiteral("-checked");

} // namespace

QString folder(const QString& dbDir) {
    return dbDir + QStringLiteral("backup/");
}

QStringList list(const QString& dbDir) {
    QDir dir(folder(dbDir));
    struct Named {
        QString stamp;
        int seq;
        QString file;
    };
    QList<Named> found;
    for (const QString& n : dir.entryList({kPrefix + QStringLiteral("*.db")}, QDir::Files)) {
        const auto m = namePattern().match(n);
        if (m.hasMatch()) found.append({m.captured(1), m.captured(2).toInt(), dir.filePath(n)});
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return std::tie(a.stamp, a.seq) > std::tie(b.stamp, b.seq);
    });
    QStringList files;
    for (const Named& f : found)
        files << f.file;
    return files;
}

bool verified(const QString& file) {
    const auto m = namePattern().match(QFileInfo(file).fileName());
    return m.hasMatch() && !m.captured(3).isEmpty();
}

QString newestVerified(const QString& dbDir) {
    for (const QString& f : list(dbDir))
        if (verified(f)) return f;
    return QString();
}

QString label(const QString& file) {
    const auto m = namePattern().match(QFileInfo(file).fileName());
    const QDateTime t = QDateTime::fromString(m.captured(1), kStamp);
    return m.hasMatch() && t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                                       : QFileInfo(file).fileName();
}

bool madeOn(const QString& dbDir, const QDate& day) {
    const QString start = kPrefix + day.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& f : list(dbDir))
        if (QFileInfo(f).fileName().startsWith(start)) return true;
    return false;
}

void removeLeftovers(const QString& dbDir) {
    QDir dir(folder(dbDir));
    for (const QString& n : dir.entryList({QStringLiteral("*.db.part"), QStringLiteral("*.db.part-journal")},
                                          QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(n));
}

namespace {

// A complete copy under a new dated name; older copies stay as they are.
QString copyOut(Database& db, const QString& dbDir, const QDateTime& now, bool checked) {
    const QString dir = folder(dbDir);
    if (!makePrivatePath(dir)) throw AppError(QStringLiteral("Не удалось создать папку ") + dir);
    const QString base = dir + kPrefix + now.toString(kStamp);
    auto taken = [](const QString& stem) {
        return QFileInfo::exists(stem + QStringLiteral(".db")) ||
               QFileInfo::exists(stem + kChecked + QStringLiteral(".db"));
    };
    // Two copies within a second (an import right after start-up) keep both.
    QString stem = base;
    for (int n = 2; taken(stem); ++n)
        stem = base + QStringLiteral("-%1").arg(n);
    const QString file = stem + (checked ? kChecked : QString()) + QStringLiteral(".db");
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        Database copy;
        copy.open(partial);
        copyDatabase(copy, db);
    } catch (...) {
        // A copy cut short (a full disk) is no copy.
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
    // Only a complete copy gets a name that the list and the restore see.
    if (!QFile::rename(partial, file)) throw AppError(QStringLiteral("Не удалось сохранить копию ") + file);
    return file;
}

// The newest kKept copies stay, and the newest checked one however old: the copies after it may all
// hold damage that no check has seen yet.
void keepNewest(const QString& dbDir) {
    const QStringList all = list(dbDir);
    const QString good = newestVerified(dbDir);
    for (qsizetype i = kKept; i < all.size(); ++i)
        if (all.at(i) != good) QFile::remove(all.at(i));
}

int stopWhenAsked(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

} // namespace

QString make(Database& db, const QString& dbDir, const QDateTime& now, bool checked) {
    const QString file = copyOut(db, dbDir, now, checked);
    keepNewest(dbDir);
    return file;
}

void checkPending(const QString& dbDir, const std::atomic<bool>& stop) {
    for (const QString& file : list(dbDir)) {
        if (stop.load()) return;
        if (verified(file)) return;
        QString problem;
        {
            // Read only: a copy pruned meanwhile must not come back as an empty database that passes.
            sqlite3* copy = nullptr;
            const QByteArray name = QFile::encodeName(file);
            if (sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                sqlite3_close(copy);
                continue; // gone meanwhile: never offered as good
            }
            sqlite3_progress_handler(copy, 10000, stopWhenAsked, const_cast<std::atomic<bool>*>(&stop));
            problem = problemOf(copy, false);
            sqlite3_close(copy);
            if (stop.load()) return;
        }
        if (!problem.isEmpty()) {
            // A copy of damage: restoring it would bring the damage back.
            QFile::remove(file);
            continue;
        }
        QString marked = file;
        marked.insert(marked.size() - 3, kChecked);
        QFile::rename(file, marked);
        return;
    }
}

void restore(Database& db, const QString& file) {
    if (!QFileInfo::exists(file)) throw AppError(QStringLiteral("Копия не найдена: ") + file);
    Database from;
    from.open(file);
    // A damaged copy would put its damage in place of the data it is meant to save; a flipped bit in
    // a stored amount shows only to the full check.
    const QString problem = integrityProblem(from, false);
    if (!problem.isEmpty())
        throw AppError(
            QStringLiteral("Копия %1 повреждена: %2").arg(QDir::toNativeSeparators(file), problem));
    copyDatabase(db, from);
}

bool restoreChosen(TDM& dm, const QString& dbDir, const QString& file, const QDateTime& now) {
    Dialogs& dialogs = dm.dialogs();
    if (!dm.connected()) {
        dialogs.showMessage(QStringLiteral("База данных не доступна"));
        return false;
    }
    dm.FDQ.close();
    try {
        // The data replaced stays at hand as the newest copy, unless it is damaged; the chosen copy
        // is not pruned before it has been read.
        if (integrityProblem(dm.FDConn, true).isEmpty()) copyOut(dm.FDConn, dbDir, now, false);
        restore(dm.FDConn, file);
        alignSchema(dm.FDConn, true);
        keepNewest(dbDir);
    } catch (const std::exception& e) {
        dialogs.showMessage(QStringLiteral("Не удалось восстановить базу данных из копии:\r\n") +
                            errorText(e));
        return false;
    }
    // The windows show the restored data before the message about it.
    if (dm.dataReplaced) dm.dataReplaced();
    dialogs.showMessage(QStringLiteral("База данных восстановлена из копии от ") + label(file) +
                        QStringLiteral("."));
    return true;
}

} // namespace backups

QString integrityProblem(Database& db, bool quick) {
    return problemOf(db.handle(), quick);
}

bool offerRestore(Database& db, const QString& dbDir, Dialogs& dialogs, const QString& problem) {
    const QString damaged = QStringLiteral("Файл базы данных повреждён: ") + problem;
    if (backups::list(dbDir).isEmpty()) {
        dialogs.showMessage(damaged + QStringLiteral("\r\nРезервных копий нет."));
        return false;
    }
    // Only a copy whose content passed the full check is offered: the copies made since may hold the
    // same damage.
    const QString good = backups::newestVerified(dbDir);
    if (good.isEmpty()) {
        dialogs.showMessage(damaged +
                            QStringLiteral("\r\nПроверенных резервных копий нет. Непроверенную копию "
                                           "можно выбрать: «Справочники» → «Выбор книги» → "
                                           "«Восстановить из копии»; перед восстановлением "
                                           "она будет проверена."));
        return false;
    }
    const QString when = backups::label(good);
    if (!dialogs.confirm(damaged +
                         QStringLiteral("\r\nВосстановить базу данных из последней проверенной копии от ") +
                         when + QStringLiteral("?")))
        return false;
    try {
        backups::restore(db, good);
    } catch (const std::exception& e) {
        dialogs.showMessage(QStringLiteral("Не удалось восстановить базу данных из копии:\r\n") +
                            errorText(e));
        return false;
    }
    dialogs.showMessage(QStringLiteral("База данных восстановлена из копии от ") + when +
                        QStringLiteral("."));
    return true;
}

namespace {

// The state of the file at the last full check that found nothing. The check reads every page and
// every index entry, seconds for a year of a million records; a state it has seen needs no second
// look. Any write to the file changes its modification time; the check only stands for a time that
// no later write can share (file systems keep times in ticks of up to 2 s).
struct FileState {
    QString path;
    const void* connection = nullptr;
    long long changes = -1;
    qint64 size = -1;
    QDateTime modified, changed;
    bool operator==(const FileState&) const = default;
};

FileState fileState(Database& db) {
    QFileInfo info(db.path());
    info.setCaching(false);
    return {info.absoluteFilePath(),          db.handle(),         sqlite3_total_changes64(db.handle()),
            info.exists() ? info.size() : -1, info.lastModified(), info.metadataChangeTime()};
}

QMutex soundMutex;
FileState soundState;

} // namespace

bool knownSound(Database& db) {
    if (!db.isOpen()) return false;
    const FileState now = fileState(db);
    const QMutexLocker lock(&soundMutex);
    return now.size >= 0 && now == soundState;
}

QString problemBeforeWork(Database& db) {
    if (knownSound(db)) return QString();
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const FileState before = fileState(db);
    const QString problem = integrityProblem(db, false);
    const QMutexLocker lock(&soundMutex);
    const bool settled = std::max(before.modified, before.changed).toUTC().addSecs(2) < start;
    soundState = problem.isEmpty() && settled && fileState(db) == before ? before : FileState();
    return problem;
}

QString problemBeforeWork(TDM& dm) {
    if (!dm.connected()) return QString();
    dm.FDQ.close();
    return problemBeforeWork(dm.FDConn);
}

bool refuseDamaged(TDM& dm, const QString& dbDir, const QString& problem) {
    // Even a restored file is not worked on unasked: the user sees the restored data first.
    if (offerRestore(dm.FDConn, dbDir, dm.dialogs(), problem) && dm.dataReplaced) dm.dataReplaced();
    return false;
}

bool checkBeforeWork(TDM& dm, const QString& dbDir, bool backupFirst) {
    if (!dm.connected()) return true; // the work itself says that the database is not available
    const QString problem = problemBeforeWork(dm);
    if (!problem.isEmpty()) return refuseDamaged(dm, dbDir, problem);
    if (!backupFirst || databaseReadOnly(dm.FDConn.path())) return true;
    try {
        // The file passed the full check just now (or in this very state before).
        backups::make(dm.FDConn, dbDir, QDateTime::currentDateTime(), true);
    } catch (const std::exception& e) {
        dm.dialogs().showMessage(QStringLiteral("Не удалось сделать резервную копию базы данных:\r\n") +
                                 errorText(e));
        return false;
    }
    return true;
}

void alignSchema(Database& db, bool mayWrite) {
    const QString script = TDM::creationScript();
    Database model;
    model.open(QStringLiteral(":memory:"));
    model.exec(script);
    const QStringList have = tablesOf(db);
    QStringList missingTables;
    for (const QString& t : tablesOf(model))
        if (!have.contains(t, Qt::CaseInsensitive)) missingTables << t;
    QStringList alters;
    for (const QString& table : tablesOf(model)) {
        if (missingTables.contains(table)) continue;
        const QList<Column> present = columnsOf(db, table);
        for (const Column& c : columnsOf(model, table)) {
            const bool found = std::any_of(present.begin(), present.end(), [&](const Column& p) {
                return p.name.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            if (found) continue;
            const bool addable = mayWrite && !c.pk && !(c.notNull && c.dflt.isEmpty()) &&
                                 !declaredUnique(script, table, c.name);
            if (!addable)
                throw AppError(
                    QStringLiteral("В таблице %1 базы данных нет столбца %2, и его нельзя добавить "
                                   "автоматически.\r\nПрограмма не может работать с этим файлом.")
                        .arg(table, c.name));
            QString decl =
                QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(table, c.name, c.type);
            if (c.notNull) decl += QStringLiteral(" NOT NULL");
            if (!c.dflt.isEmpty()) decl += QStringLiteral(" DEFAULT ") + c.dflt;
            alters << decl + QLatin1Char(';');
        }
    }
    if (missingTables.isEmpty() && alters.isEmpty()) return;
    if (!mayWrite)
        throw AppError(QStringLiteral("В базе данных нет таблицы %1, а файл доступен только для чтения.")
                           .arg(missingTables.join(QStringLiteral(", "))));
    Transaction t(db);
    // The script only creates what is missing.
    QString creates = script;
    creates.remove(QStringLiteral("BEGIN TRANSACTION;\n")).remove(QStringLiteral("COMMIT;\n"));
    db.exec(creates + alters.join(QLatin1Char('\n')));
    t.commit();
}

QString diskFullMessage(const QString& file) {
    return QStringLiteral("На диске нет места: не удалось записать файл базы данных в папку %1.\r\n"
                          "Освободите место на этом диске и повторите.")
        .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

QString unavailableMessage(const QString& file, const std::exception& e) {
    const QFileInfo info(file);
    const QString name = QDir::toNativeSeparators(info.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    const auto* db = dynamic_cast<const DbError*>(&e);
    const int primary = db ? db->extendedCode() & 0xff : 0;
    if (info.isDir())
        return QStringLiteral(
                   "База данных не доступна: на месте файла %1 находится папка.\r\nПереименуйте или "
                   "перенесите эту папку и запустите программу снова: программа создаст новую базу.")
            .arg(name);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("База данных не доступна: файл %1 занят другой программой.\r\nЗакройте "
                              "программу, которая его открыла, и запустите «Бухтон» снова.")
            .arg(name);
    if (primary == SQLITE_NOTADB)
        return QStringLiteral("База данных не доступна: файл %1 не является базой данных.\r\nПереименуйте "
                              "или перенесите его и запустите программу снова: она создаст новую базу, в "
                              "которую можно восстановить копию из папки %2.")
            .arg(name, QDir::toNativeSeparators(backups::folder(info.absolutePath() + u'/')));
    if (primary == SQLITE_FULL) return QStringLiteral("База данных не доступна. ") + diskFullMessage(file);
    if (!info.exists())
        return QStringLiteral("База данных не доступна: файл %1 не удалось создать, папка %2 закрыта для "
                              "записи.\r\nДайте своей учётной записи право записи в эту папку или "
                              "перенесите папку программы туда, где запись разрешена, и запустите программу "
                              "снова.")
            .arg(name, folder);
    return QStringLiteral("База данных не доступна: файл %1 не открывается (%2).\r\nЗакройте другие "
                          "программы, которые могут его держать, и запустите «Бухтон» снова.")
        .arg(name, errorText(e));
}

bool databaseReadOnly(const QString& file) {
    const QFileInfo info(file);
    return (info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable();
}

StartupChecks::StartupChecks(QString dbDir, Dialogs& dialogs, std::function<QDateTime()> clock)
    : dbDir_(std::move(dbDir)), dialogs_(dialogs), clock_(std::move(clock)) {}

StartupChecks::~StartupChecks() {
    stopChecking_ = true;
    waitForCopyCheck();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void StartupChecks::waitForCopyCheck() {
    if (copyCheck_.joinable()) copyCheck_.join();
}

QString StartupChecks::inUseMessage() {
    return QStringLiteral("Файл базы данных уже используется другой копией программы «Бухтон».\r\n"
                          "Закройте её или работайте в ней; эта копия закроется.");
}

QString StartupChecks::readOnlyMessage(const QString& file) {
    return QStringLiteral("Файл базы данных доступен только для чтения: ") + QDir::toNativeSeparators(file);
}

namespace {

QString lockReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места. Освободите место на диске и запустите программу снова.");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку. Дайте своей учётной записи право записи в "
                              "неё и запустите программу снова.");
    case EISDIR:
        return QStringLiteral("на его месте папка. Удалите или переименуйте её и запустите программу снова.");
    case ENOLCK:
    case EOPNOTSUPP:
        return QStringLiteral("файловая система папки не поддерживает блокировки. Перенесите папку "
                              "программы на локальный диск.");
    default:
        return QStringLiteral("системная ошибка %1. Запустите программу снова; если ошибка повторится, "
                              "перенесите папку программы на другой диск.")
            .arg(error);
    }
}

} // namespace

// The lock is the system's lock on a file beside the database, held while the program runs. The system
// lets it go when the program ends in any way, so whatever a lock file holds (a copy that was killed,
// a folder carried from another computer, a file left empty) never refuses a start; only a running
// copy holds it.
bool StartupChecks::takeLock() {
    const QString path = dbDir_ + QStringLiteral("bukhton.lock");
    const QByteArray name = QFile::encodeName(path);
    lockFd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    int error = errno;
    if (lockFd_ < 0 && (error == EACCES || error == EROFS || error == EPERM)) {
        // A folder nobody may write to: a lock file already there is taken for reading; without one
        // the folder cannot hold a lock, and a file nobody can change takes no harm from a second reader.
        lockFd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        error = errno;
        if (lockFd_ < 0 && !QFileInfo::exists(path)) return true;
    }
    if (lockFd_ >= 0) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
        error = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        if (error == EWOULDBLOCK) {
            dialogs_.showMessage(inUseMessage());
            return false;
        }
    }
    dialogs_.showMessage(QStringLiteral("Не удалось занять файл блокировки базы данных %1: %2\r\nБез "
                                        "него вторая копия программы могла бы испортить данные, поэтому "
                                        "программа закроется.")
                             .arg(QDir::toNativeSeparators(path), lockReason(error)));
    return false;
}

bool StartupChecks::run() {
    const QString file = dbDir_ + kFile;
    makePrivatePath(dbDir_);
    if (!takeLock()) return false;
    // A copy cut short by a kill or a full disk; no other copy of the program is writing one now.
    backups::removeLeftovers(dbDir_);
    if (!QFileInfo::exists(file)) return true; // the main window creates it
    const bool readOnly = databaseReadOnly(file);
    if (readOnly) dialogs_.showMessage(readOnlyMessage(file));
    Database db;
    try {
        db.open(file);
    } catch (const std::exception&) {
        return true; // not a database, or locked: the main window says so as before
    }
    const QString problem = integrityProblem(db, true);
    if (!problem.isEmpty()) {
        // The user decides what to do with a damaged file; it is neither extended nor copied over
        // the good copies.
        if (readOnly)
            dialogs_.showMessage(QStringLiteral("Файл базы данных повреждён: ") + problem);
        else if (offerRestore(db, dbDir_, dialogs_, problem))
            return checkOpened(db, readOnly);
        return true;
    }
    return checkOpened(db, readOnly);
}

// The layout and the day's copy of a sound file.
bool StartupChecks::checkOpened(Database& db, bool readOnly) {
    try {
        alignSchema(db, !readOnly);
    } catch (const std::exception& e) {
        dialogs_.showMessage(errorText(e));
        return false;
    }
    if (!readOnly && !backups::madeOn(dbDir_, clock_().date())) {
        try {
            // Damage only the full check sees (a flipped bit in an amount) passes the quick one: the
            // copy counts as good only once its content has passed the full check below.
            backups::make(db, dbDir_, clock_(), false);
        } catch (const std::exception& e) {
            dialogs_.showMessage(QStringLiteral("Не удалось сделать резервную копию базы данных:\r\n") +
                                 errorText(e));
        }
    }
    // The full check reads every page, seconds for a large file: it runs on a copy, beside the
    // windows, and a copy of damage is removed.
    if (!readOnly)
        copyCheck_ =
            std::thread([dir = dbDir_, stop = &stopChecking_] { backups::checkPending(dir, *stop); });
    return true;
}
