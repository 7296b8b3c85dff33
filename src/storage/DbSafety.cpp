#include "DbSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include "DataM.h"
#include "Database.h"
#include "DbError.h"
#include "Dialogs.h"

namespace {

const QString kFile = QStringLiteral("bukhton.db");
const QString kPrefix = QStringLiteral("bukhton-");
const QString kStamp = QStringLiteral("yyyy-MM-dd-HHmmss");

// Copies every page of `from` into `to` in one step of SQLite's online backup.
void copyDatabase(sqlite3* to, sqlite3* from, const Database& reportOn) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw DbError(QString::fromUtf8(sqlite3_errmsg(to)), sqlite3_extended_errcode(to));
    const int step = sqlite3_backup_step(b, -1);
    const int rc = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE || rc != SQLITE_OK) {
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(to)), sqlite3_extended_errcode(to));
        reportOn.fail();
    }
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

QString folder(const QString& dbDir) {
    return dbDir + QStringLiteral("backup/");
}

QStringList list(const QString& dbDir) {
    QDir dir(folder(dbDir));
    QStringList files;
    const QStringList names =
        dir.entryList({kPrefix + QStringLiteral("*.db")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& n : names)
        files << dir.filePath(n);
    return files;
}

QString label(const QString& file) {
    const QString stamp = QFileInfo(file).completeBaseName().mid(kPrefix.size());
    const QDateTime t = QDateTime::fromString(stamp, kStamp);
    return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QFileInfo(file).fileName();
}

bool madeOn(const QString& dbDir, const QDate& day) {
    const QString start = kPrefix + day.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& f : list(dbDir))
        if (QFileInfo(f).fileName().startsWith(start)) return true;
    return false;
}

namespace {

// A complete copy under a new dated name; older copies stay as they are.
QString copyOut(Database& db, const QString& dbDir, const QDateTime& now) {
    const QString dir = folder(dbDir);
    if (!QDir().mkpath(dir)) throw AppError(QStringLiteral("Не удалось создать папку ") + dir);
    QString file = dir + kPrefix + now.toString(kStamp) + QStringLiteral(".db");
    // Two copies within a second (an import right after start-up) keep both.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir + kPrefix + now.toString(kStamp) + QStringLiteral("-%1.db").arg(n);
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Database copy;
        copy.open(partial);
        copyDatabase(copy.handle(), db.handle(), db);
    }
    // Only a complete copy gets a name that the list and the restore see.
    if (!QFile::rename(partial, file)) throw AppError(QStringLiteral("Не удалось сохранить копию ") + file);
    return file;
}

void keepNewest(const QString& dbDir) {
    const QStringList all = list(dbDir);
    for (qsizetype i = kKept; i < all.size(); ++i)
        QFile::remove(all.at(i));
}

} // namespace

QString make(Database& db, const QString& dbDir, const QDateTime& now) {
    const QString file = copyOut(db, dbDir, now);
    keepNewest(dbDir);
    return file;
}

void restore(Database& db, const QString& file) {
    if (!QFileInfo::exists(file)) throw AppError(QStringLiteral("Копия не найдена: ") + file);
    Database from;
    from.open(file);
    // A damaged copy would put its damage in place of the data it is meant to save.
    const QString problem = integrityProblem(from, true);
    if (!problem.isEmpty())
        throw AppError(
            QStringLiteral("Копия %1 повреждена: %2").arg(QDir::toNativeSeparators(file), problem));
    copyDatabase(db.handle(), from.handle(), from);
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
        if (integrityProblem(dm.FDConn, true).isEmpty()) copyOut(dm.FDConn, dbDir, now);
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
    sqlite3_stmt* st = nullptr;
    const char* sql = quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)";
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
        // A file too damaged to prepare even the check is damaged.
        return QString::fromUtf8(sqlite3_errmsg(db.handle()));
    }
    QString result;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        result = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    }
    sqlite3_finalize(st);
    return result == QLatin1String("ok") ? QString() : result;
}

bool offerRestore(Database& db, const QString& dbDir, Dialogs& dialogs, const QString& problem) {
    const QString damaged = QStringLiteral("Файл базы данных повреждён: ") + problem;
    const QStringList copies = backups::list(dbDir);
    if (copies.isEmpty()) {
        dialogs.showMessage(damaged + QStringLiteral("\r\nРезервных копий нет."));
        return false;
    }
    const QString when = backups::label(copies.first());
    if (!dialogs.confirm(damaged + QStringLiteral("\r\nВосстановить базу данных из последней копии от ") +
                         when + QStringLiteral("?")))
        return false;
    try {
        backups::restore(db, copies.first());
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
        backups::make(dm.FDConn, dbDir, QDateTime::currentDateTime());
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

bool databaseReadOnly(const QString& file) {
    const QFileInfo info(file);
    return (info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable();
}

StartupChecks::StartupChecks(QString dbDir, Dialogs& dialogs, std::function<QDateTime()> clock)
    : dbDir_(std::move(dbDir)), dialogs_(dialogs), clock_(std::move(clock)) {}

StartupChecks::~StartupChecks() = default;

QString StartupChecks::inUseMessage() {
    return QStringLiteral("Файл базы данных уже используется другой копией программы «Бухтон».\r\n"
                          "Закройте её или работайте в ней; эта копия закроется.");
}

QString StartupChecks::readOnlyMessage(const QString& file) {
    return QStringLiteral("Файл базы данных доступен только для чтения: ") + QDir::toNativeSeparators(file);
}

bool StartupChecks::run() {
    const QString file = dbDir_ + kFile;
    QDir().mkpath(dbDir_);
    // A folder nobody may write to cannot hold the lock; such a file cannot be changed by anyone, so
    // a second reader does no harm there.
    lock_ = std::make_unique<QLockFile>(dbDir_ + QStringLiteral("bukhton.lock"));
    // Only a lock whose program has ended counts as stale, however long the first copy has run.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) {
        dialogs_.showMessage(inUseMessage());
        return false;
    }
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
            backups::make(db, dbDir_, clock_());
        } catch (const std::exception& e) {
            dialogs_.showMessage(QStringLiteral("Не удалось сделать резервную копию базы данных:\r\n") +
                                 errorText(e));
        }
    }
    return true;
}
