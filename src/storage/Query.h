#pragma once

#include <variant>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Money.h"
#include "Statement.h"

class Database;
struct sqlite3_stmt;

using DbValue = std::variant<std::monostate, qint64, double, QString>;

// One value of the current result row, read as the caller needs it.
class Field {
public:
    explicit Field(const DbValue* v) : v_(v) {}
    bool isNull() const;
    // Text as stored; integers in decimal; real numbers in their shortest form with a point.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    Money asMoney() const;
    // A number in the locale's plain form (decimal separator, no grouping); text as it is.
    QString asDisplayText(const QLocale& locale = QLocale()) const;
    const DbValue& value() const { return *v_; }

private:
    const DbValue* v_;
};

// The shared query: SQL added line by line, named parameters (":fNAME") bound by name, open keeps
// the whole result so the row count is known before reading, fields read by column name.
class Query {
public:
    explicit Query(Database& db) : db_(db) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void clear();
    void add(const QString& line) { statement_.add(line); }
    void setSql(const QString& sql);
    // Closes the query and takes the text and parameters of `s`.
    void setStatement(const Statement& s);
    QString sql() const { return statement_.sql(); }

    // `name` without the colon, e.g. "fSUMM". A null QVariant binds NULL.
    void setParam(const QString& name, const QVariant& value) { statement_.setParam(name, value); }
    const QHash<QString, QVariant>& params() const { return statement_.params(); }

    // Runs one statement and keeps all its rows; throws DbError.
    void open();
    // Runs one statement but keeps only its current row: the rows are walked once, from the first
    // with next() until eof(), and recordCount() is the number read so far. For callers that turn
    // the rows into something of their own and need not hold them twice. Throws DbError, from next()
    // too.
    void openForward();
    // Runs one or more statements; returns the changes of the last one; throws DbError.
    qint64 execute();
    void close();

    bool active() const { return active_; }
    int recordCount() const { return int(forwardRead_ ? forwardRead_ : rowCount_); }
    void first() { pos_ = 0; }
    void next() {
        if (forward_)
            stepForward();
        else
            ++pos_;
    }
    bool eof() const { return pos_ >= rowCount_; }
    int recNo() const { return int(pos_); }

    const QStringList& columnNames() const { return columns_; }
    bool hasField(const QString& name) const;
    // Column of the current row; throws AppError for an unknown column or when past the end.
    Field field(const QString& name) const;
    Field field(int column) const;

private:
    Database& db_;
    Statement statement_;
    QStringList columns_;
    QHash<QString, int> index_;
    // The rows, in chunks of kChunkRows rows of columns_.size() values: no allocation per row, and a
    // large result never copies the rows read so far. Only the first chunk grows as it fills, so that
    // a one-row answer costs one row.
    static constexpr size_t kChunkRows = 1024;
    const DbValue* rowAt(size_t row) const {
        return chunks_[row / kChunkRows].data() + (row % kChunkRows) * size_t(columns_.size());
    }
    std::vector<std::vector<DbValue>> chunks_;
    // The statement of a forward walk, while it has rows left.
    sqlite3_stmt* forward_ = nullptr;
    size_t forwardRead_ = 0;
    sqlite3_stmt* prepare();
    void stepForward();
    size_t rowCount_ = 0;
    size_t pos_ = 0;
    bool active_ = false;
};

// A text as an SQL string literal, single quotes doubled.
QString sqlQuote(const QString& text);

// What a filter box searches for: its first 200 characters, lower-cased and trimmed. A longer text
// finds nothing more, and SQLite refuses a LIKE pattern past 50 000 bytes.
QString filterTerm(const QString& typed);
