#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;
class Dialogs;
class TDM;

// Copies of the database kept in db/backup/, made with SQLite's online backup so that a copy taken
// while the program runs is consistent. Names carry the moment of the copy ("bukhton-2024-05-31-
// 142501.db") and, once its content has passed the full integrity check, the mark "-checked"
// ("bukhton-2024-05-31-142501-checked.db"). The newest kKept are kept, and the newest checked copy
// whatever its age.
namespace backups {

constexpr int kKept = 10;

QString folder(const QString& dbDir);
// Newest first, full paths.
QStringList list(const QString& dbDir);
// Whether the copy's content passed the full integrity check.
bool verified(const QString& file);
// The newest copy that passed the full check; empty when there is none.
QString newestVerified(const QString& dbDir);
// "31.05.2024 14:25:01" for a copy's file name.
QString label(const QString& file);
bool madeOn(const QString& dbDir, const QDate& day);
// Copies the open database; returns the new file. `checked`: the database passed the full check in
// the state copied. Throws AppError/DbError.
QString make(Database& db, const QString& dbDir, const QDateTime& now, bool checked);
// The full check of the copies not checked yet, newest first, until one passes and is marked checked;
// a damaged one is removed. Stops early, leaving the copy unchecked, once `stop` is set.
void checkPending(const QString& dbDir, const std::atomic<bool>& stop);
// Removes what a copy cut short left (".db.part" and its journal).
void removeLeftovers(const QString& dbDir);
// Replaces the content of the open database by the copy in `file` once the copy has passed the full
// check, refusing a damaged copy. Throws AppError/DbError.
void restore(Database& db, const QString& file);
// The user's restore of a chosen copy: the current data is first kept as a copy of its own, then the
// chosen one takes its place and the windows are told. Says how it went; true when restored.
bool restoreChosen(TDM& dm, const QString& dbDir, const QString& file, const QDateTime& now);

} // namespace backups

// The first complaint of "PRAGMA quick_check" (quick) or "PRAGMA integrity_check", empty when the
// file is sound.
QString integrityProblem(Database& db, bool quick);

// Says that the file is damaged and offers to put the newest checked copy in its place. True when it was
// restored.
bool offerRestore(Database& db, const QString& dbDir, Dialogs& dialogs, const QString& problem);

// Before a book or an import: the full integrity check (refusing on damage, with the offer of the
// newest copy) and, when `backupFirst`, a fresh copy. False when the work must not go on. A file
// that passed the full check on this connection and has not been written since (by this program or
// any other: same size, modification and change times, no row changed by the connection, and those
// times older than the check by more than a clock tick of the file system) is not checked again.
bool checkBeforeWork(TDM& dm, const QString& dbDir, bool backupFirst);
// Whether `db` is in a state that passed the full check, as checkBeforeWork decides it.
bool knownSound(Database& db);
// The check of checkBeforeWork alone, telling nobody, for a worker thread: the first complaint,
// empty for a sound file.
QString problemBeforeWork(Database& db);
// The same on the data module's connection, its shared query closed first; empty when not connected.
QString problemBeforeWork(TDM& dm);
// What checkBeforeWork does about a complaint: says it and offers the newest copy. Returns false.
bool refuseDamaged(TDM& dm, const QString& dbDir, const QString& problem);

// Adds to `db` the tables and the columns of the creation script that it lacks, where SQLite can add
// a column with its default. A column it cannot add (a key, NOT NULL without default) throws
// AppError naming it.
void alignSchema(Database& db, bool mayWrite);

// What the program checks before its first window: that no other copy uses the database folder, that
// the file is writable, sound and of the expected layout, and the day's backup.
class StartupChecks {
public:
    explicit StartupChecks(QString dbDir, Dialogs& dialogs,
                           std::function<QDateTime()> clock = &QDateTime::currentDateTime);
    ~StartupChecks();

    // False when the program must end; the user has been told why.
    bool run();
    // Until the full check of the copies that run() began has ended.
    void waitForCopyCheck();

    static QString inUseMessage();
    static QString readOnlyMessage(const QString& file);

private:
    bool takeLock();
    bool checkOpened(Database& db, bool readOnly);
    QString dbDir_;
    Dialogs& dialogs_;
    std::function<QDateTime()> clock_;
    int lockFd_ = -1;
    std::atomic<bool> stopChecking_{false};
    std::thread copyCheck_;
};

// True when the database file or its folder cannot be written.
bool databaseReadOnly(const QString& file);

// What a full disk (SQLite's "database or disk is full") means for the database `file` or a copy of it.
QString diskFullMessage(const QString& file);

// Why the database `file` could not be opened, `e` being the failure, and what the user can do about it.
QString unavailableMessage(const QString& file, const std::exception& e);
