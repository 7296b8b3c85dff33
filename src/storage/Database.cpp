#include "Database.h"

#include <QVariant>

#include <sqlite3.h>

#include "DbError.h"
#include "DbSafety.h"
#include "PrivateFiles.h"

Database::~Database() {
    close();
}

void Database::open(const QString& path) {
    close();
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    // SQLite would create the file readable by everyone the umask lets read it; an empty file is a
    // database it opens as well. Its journal takes the file's permissions.
    if (path != QLatin1String(":memory:")) createPrivateFile(path);
    // Serialized: a long job's worker and the window's register pages may use the connection at once.
    int rc = sqlite3_open_v2(p.constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw DbError(msg + QStringLiteral(": ") + path, code);
    }
    sqlite3_extended_result_codes(db, 1);
    db_ = db;
    path_ = path;
    readOnly_ = sqlite3_db_readonly(db, "main") == 1 || databaseReadOnly(path);
    try {
        exec(QStringLiteral("PRAGMA foreign_keys = ON;"
                            "PRAGMA locking_mode = EXCLUSIVE;"
                            "PRAGMA synchronous = FULL;"
                            "PRAGMA cache_size = 10000;"
                            "PRAGMA journal_mode = DELETE;"));
        // Reading the schema proves the file is a database and takes the exclusive lock now,
        // rather than at the first statement of some later window.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::fail() const {
    if (!db_) throw DbError(QStringLiteral("База данных не доступна"), SQLITE_MISUSE);
    throwError(QString::fromUtf8(sqlite3_errmsg(db_)), sqlite3_extended_errcode(db_));
}

void Database::throwError(const QString& sqliteText, int code) const {
    // On a file that cannot be written SQLite says "attempt to write a readonly database" or, in a
    // read-only folder, that it cannot open the journal: the user is told what it means.
    const int primary = code & 0xff;
    if (readOnly_ && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM))
        throw DbError(StartupChecks::readOnlyMessage(path_), code);
    if (primary == SQLITE_FULL) throw DbError(diskFullMessage(path_), code);
    throw DbError(sqliteText, code);
}

void Database::bind(sqlite3_stmt* st, int i, const QVariant& value) const {
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(st, i);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(st, i, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, i, value.toDouble());
            break;
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) fail();
}

long long Database::lastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

void Database::exec(const QString& script) {
    if (!db_) fail();
    char* err = nullptr;
    const QByteArray s = script.toUtf8();
    if (sqlite3_exec(db_, s.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(err);
        throwError(msg, sqlite3_extended_errcode(db_));
    }
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.exec(QStringLiteral("BEGIN IMMEDIATE;"));
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.exec(QStringLiteral("ROLLBACK;"));
    } catch (...) {
    }
}

void Transaction::commit() {
    db_.exec(QStringLiteral("COMMIT;"));
    done_ = true;
}
