#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;
class QVariant;

// The one SQLite connection of the program. Opening applies the connection settings every run
// relies on: foreign keys enforced, exclusive locking, a 10000-page cache, the delete journal and
// full synchronous writes (a book file must survive a power loss).
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file, creating a missing one readable by its owner alone (tax records are private,
    // whatever the umask); throws DbError.
    void open(const QString& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    // The ID the last insert on this connection gave its row; 0 when closed or nothing was inserted.
    long long lastInsertId() const;
    // The file or its folder cannot be written: every write fails with a message saying so.
    bool readOnly() const { return readOnly_; }
    sqlite3* handle() const { return db_; }

    // Runs a script of one or more statements without parameters; throws DbError.
    void exec(const QString& script);

    // Binds one parameter of a statement of this connection: integers as integers, doubles as reals,
    // a null QVariant as NULL, everything else as text. Throws DbError.
    void bind(sqlite3_stmt* st, int index, const QVariant& value) const;

    // Throws DbError built from the connection's last error.
    [[noreturn]] void fail() const;

private:
    [[noreturn]] void throwError(const QString& sqliteText, int code) const;
    sqlite3* db_ = nullptr;
    QString path_;
    bool readOnly_ = false;
};

// Begin; write; commit. Leaving the scope without commit() rolls the writes back.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};
