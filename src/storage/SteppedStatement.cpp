/*
 * Compiles one SQL text in the constructor, then hands out the columns of the current row straight
 * from SQLite's own cells. The loop is step, then the readers, until step returns false; restart
 * rewinds the same compiled statement for another value of its first parameter. The readers are
 * meaningful only while step has last returned true.
 */
#include "SteppedStatement.h"

#include <sqlite3.h>

#include "Database.h"
#include "DbError.h"

SteppedStatement::SteppedStatement(Database& db, const QString& sql) : db_(db) {
    if (!db_.isOpen()) db_.fail();
    const QByteArray utf8 = sql.toUtf8();
    // With no tail pointer asked for, only the first statement of the text is compiled. On an
    // error SQLite leaves st_ null, so nothing is left to finalize when the constructor throws.
    if (sqlite3_prepare_v2(db_.handle(), utf8.constData(), int(utf8.size()), &st_, nullptr) != SQLITE_OK)
        db_.fail();
}

SteppedStatement::~SteppedStatement() {
    sqlite3_finalize(st_);
}

bool SteppedStatement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) db_.fail();
    return false;
}

void SteppedStatement::restart(qint64 value) {
    // The reset has to come first, as SQLite refuses to bind to a statement in the middle of its
    // rows. Its result only repeats a failure of the last step.
    sqlite3_reset(st_);
    if (sqlite3_bind_int64(st_, 1, value) != SQLITE_OK) db_.fail();
}

int SteppedStatement::column(const char* name) const {
    const int n = sqlite3_column_count(st_);
    for (int c = 0; c < n; ++c)
        if (sqlite3_stricmp(sqlite3_column_name(st_, c), name) == 0) return c;
    throw AppError(QStringLiteral("Field '%1' not found").arg(QString::fromUtf8(name)));
}

bool SteppedStatement::isNull(int c) const {
    return sqlite3_column_type(st_, c) == SQLITE_NULL;
}

std::string_view SteppedStatement::text(int c) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
    // The text is fetched before its length because fetching may convert a number, and the byte
    // count then refers to the converted form.
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(st_, c))) : std::string_view();
}

DbValue SteppedStatement::value(int c) const {
    switch (sqlite3_column_type(st_, c)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st_, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st_, c);
    case SQLITE_NULL:
        return DbValue();
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, c)),
                                 sqlite3_column_bytes(st_, c));
    }
}

Money SteppedStatement::money(int c) const {
    switch (sqlite3_column_type(st_, c)) {
    case SQLITE_INTEGER:
        return Money::fromRoubles(sqlite3_column_int64(st_, c));
    case SQLITE_FLOAT:
        return Money::fromDouble(sqlite3_column_double(st_, c));
    case SQLITE_NULL:
        return Money();
    default: {
        const DbValue v = value(c);
        return Field(&v).asMoney();
    }
    }
}
