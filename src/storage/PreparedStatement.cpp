/*
 * Compiles one statement and runs it repeatedly, with values bound by name or by an index looked
 * up once. Each run steps the statement and then resets it, on failure too, because new values can
 * be bound only to a statement that is not running. Texts bound by index live in buffers owned by
 * this object and SQLite reads them in place, so a buffer must stay unchanged while a run uses it.
 */
#include "PreparedStatement.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include "Database.h"
#include "DbError.h"

PreparedStatement::PreparedStatement(Database& db, const QString& sql) : db_(db) {
    if (!db_.isOpen()) db_.fail();
    const QByteArray text = sql.toUtf8();
    // When compilation fails SQLite leaves st_ null, so the throwing constructor, whose destructor
    // never runs, leaves nothing to finalize.
    if (sqlite3_prepare_v2(db_.handle(), text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK)
        db_.fail();
    if (!st_) throw AppError(QStringLiteral("Empty statement"));
}

PreparedStatement::~PreparedStatement() {
    // Runs before the members are destroyed, so the statement is gone before the buffers in utf8_
    // it may point to.
    sqlite3_finalize(st_);
}

void PreparedStatement::bind(const QString& name, const QVariant& value) {
    db_.bind(st_, parameter(name), value);
}

int PreparedStatement::parameter(const QString& name) const {
    const QByteArray key = QByteArray(":") + name.toUtf8();
    const int i = sqlite3_bind_parameter_index(st_, key.constData());
    // SQLite numbers parameters from 1 and answers 0 for an unknown name.
    if (i == 0) throw AppError(QStringLiteral("Parameter '%1' not found").arg(name));
    return i;
}

void PreparedStatement::bindText(int index, QStringView text) {
    if (index < 1 || index > sqlite3_bind_parameter_count(st_))
        throw AppError(QStringLiteral("Parameter %1 not found").arg(index));
    // Growing the vector moves the QByteArray handles, not their bytes, so pointers already bound
    // for other indexes stay valid. Slot 0 is unused.
    if (utf8_.size() <= size_t(index)) utf8_.resize(size_t(index) + 1);
    QByteArray& room = utf8_[size_t(index)];
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // An upper bound for the encoded size; the length really bound comes from the end pointer
    // below. The room only grows, so after the longest text no further allocation is needed.
    const qsizetype need = encoder.requiredSpace(text.size());
    // Released first: SQLite must not hold the room while it grows.
    if (room.size() < need) {
        sqlite3_bind_null(st_, index);
        room.resize(need);
    }
    const char* end = encoder.appendToBuffer(room.data(), text);
    // The room stays as it is until this index is bound again, so SQLite need not copy it.
    if (sqlite3_bind_text(st_, index, room.constData(), int(end - room.constData()), SQLITE_STATIC) !=
        SQLITE_OK)
        db_.fail();
}

void PreparedStatement::bindInt(int index, qint64 value) {
    if (sqlite3_bind_int64(st_, index, value) != SQLITE_OK) db_.fail();
}

void PreparedStatement::bindNull(int index) {
    if (sqlite3_bind_null(st_, index) != SQLITE_OK) db_.fail();
}

qint64 PreparedStatement::execute() {
    int rc;
    // Rows, if the statement yields them, are discarded.
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) failAndReset();
    sqlite3_reset(st_);
    return sqlite3_changes(db_.handle());
}

std::optional<QString> PreparedStatement::firstText() {
    const int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) failAndReset();
    std::optional<QString> value;
    if (rc == SQLITE_ROW) {
        // The text is fetched before its length, since fetching may convert the value and change
        // its byte count. A NULL gives an empty text inside the optional, which still differs from
        // no row at all.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, 0));
        value = QString::fromUtf8(text, sqlite3_column_bytes(st_, 0));
    }
    sqlite3_reset(st_);
    return value;
}

std::optional<qint64> PreparedStatement::firstInt(const std::function<bool(qint64)>& accept) {
    for (;;) {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) failAndReset();
        const qint64 value = sqlite3_column_int64(st_, 0);
        // For rows 5, 8, 12 and a test for more than 6, this returns 8 and never steps to 12.
        if (accept(value)) {
            sqlite3_reset(st_);
            return value;
        }
    }
    sqlite3_reset(st_);
    return std::nullopt;
}

void PreparedStatement::failAndReset() {
    // Take the error before the reset, so that nothing the reset does can replace it.
    const DbError error(QString::fromUtf8(sqlite3_errmsg(db_.handle())),
                        sqlite3_extended_errcode(db_.handle()));
    sqlite3_reset(st_);
    throw error;
}
