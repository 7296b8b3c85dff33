#pragma once

#include <string_view>

#include <QString>

#include "Query.h"

struct sqlite3_stmt;
class Database;

// A statement stepped straight through SQLite, its columns read in place: the register passes and
// the books read up to a million rows, and a value of the shared query per cell would cost more
// than the reading. A column read as text stays valid until the next step.
class SteppedStatement {
public:
    SteppedStatement(Database& db, const QString& sql);
    ~SteppedStatement();
    SteppedStatement(const SteppedStatement&) = delete;
    SteppedStatement& operator=(const SteppedStatement&) = delete;

    // To the next row; false past the last. Throws DbError.
    bool step();
    // Back before the first row, with the statement's parameter ?1 bound to `value`: one statement
    // serves a run of such queries, compiled once.
    void restart(qint64 value);

    // A result column's position by name (either case); throws AppError when there is none.
    int column(const char* name) const;
    bool isNull(int c) const;
    // The column's text as SQLite gives it, UTF-8 (a number in SQLite's text form, NULL empty).
    std::string_view text(int c) const;
    // The column as the shared query would hold it.
    DbValue value(int c) const;
    // The column as an amount, read as Field::asMoney reads the shared query's value, without
    // making that value for a stored number: the books read one per record.
    Money money(int c) const;

    sqlite3_stmt* handle() const { return st_; }

private:
    Database& db_;
    sqlite3_stmt* st_ = nullptr;
};
