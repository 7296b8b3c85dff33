/*
 * Runs SQL through SQLite and hands out its result as typed values. open() reads every row into
 * chunks and then moves a position over them, while openForward() keeps the statement alive and
 * overwrites a single stored row at each step. Both start from prepare(), which closes the
 * previous result, binds the parameters and records the column names. A Field only points into the
 * stored rows, so it must not be used after the query is closed or run again, and in a forward
 * walk it shows the new row after next().
 */
#include "Query.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

#include "Database.h"
#include "DbError.h"

namespace {

// Finalizes the statement on every way out, including the exceptions thrown while binding or
// stepping; finalizing null does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

void bindAll(Database& db, sqlite3_stmt* st, const QHash<QString, QVariant>& params) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* raw = sqlite3_bind_parameter_name(st, i);
        // Nameless parameters have no entry to look up and stay unbound, which SQLite treats as
        // NULL.
        if (!raw) continue;
        // Skips the leading colon, so ":fSUMM" is looked up as "fSUMM". Entries in params that
        // this statement does not name are ignored, which lets several statements share one set.
        const QString name = QString::fromUtf8(raw + 1);
        auto it = params.constFind(name);
        if (it == params.constEnd()) throw AppError(QStringLiteral("Parameter '%1' not found").arg(name));
        db.bind(st, i, *it);
    }
}

// The texts of one result column. Registers repeat the same dates, types, operations and client names
// thousands of times; such a column keeps one shared string per distinct text, which saves both the
// conversion and the memory. A column whose texts hardly repeat stops looking after a sample.
class ColumnTexts {
public:
    QString get(const char* data, int size) {
        if (off_) return QString::fromUtf8(data, size);
        // The view points into SQLite's own buffer, valid only until the next step, so the map
        // stores a copy as its key.
        const std::string_view key(data, size_t(size));
        ++lookups_;
        if (auto it = map_.find(key); it != map_.end()) {
            ++hits_;
            return it->second;
        }
        QString text = QString::fromUtf8(data, size);
        if (map_.size() < kMaxDistinct) {
            // Reached on a miss with 4096 texts already stored. With 5000 hits in 10000 lookups
            // the map stays, as 10000 < 10000 is false; with 4000 hits it is dropped.
            map_.emplace(std::string(key), text);
        } else if (hits_ * 2 < lookups_) {
            // Mostly distinct texts (bases, document numbers): looking them up only costs time.
            off_ = true;
            map_.clear();
        }
        return text;
    }

private:
    // Together with std::equal_to<> this lets find() take a string_view, so a hit builds no
    // std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    static constexpr size_t kMaxDistinct = 4096;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> map_;
    size_t lookups_ = 0, hits_ = 0;
    bool off_ = false;
};

// The values of the statement's current row; texts through `texts` (one per column) when given.
void readRow(sqlite3_stmt* st, DbValue* row, int cols, std::vector<ColumnTexts>* texts) {
    for (int c = 0; c < cols; ++c) {
        // The type is read before the value, because SQLite leaves it undefined after a conversion
        // such as sqlite3_column_text makes.
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            row[c] = qint64(sqlite3_column_int64(st, c));
            break;
        case SQLITE_FLOAT:
            row[c] = sqlite3_column_double(st, c);
            break;
        case SQLITE_NULL:
            row[c] = std::monostate();
            break;
        // Text, and also blobs, whose bytes are read as UTF-8.
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const int size = sqlite3_column_bytes(st, c);
            row[c] = texts ? (*texts)[size_t(c)].get(text, size) : QString::fromUtf8(text, size);
        }
        }
    }
}

QString realText(double d) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004".
    QString s = QString::number(d, 'g', 15);
    return s;
}

} // namespace

bool Field::isNull() const {
    return std::holds_alternative<std::monostate>(*v_);
}

QString Field::asString() const {
    if (auto* s = std::get_if<QString>(v_)) return *s;
    if (auto* i = std::get_if<qint64>(v_)) return QString::number(*i);
    if (auto* d = std::get_if<double>(v_)) return realText(*d);
    return QString();
}

// A real loses its fraction, so 2.9 gives 2 and -2.9 gives -2. Text must be a whole number apart
// from outer blanks: "12.5" gives 0, as NULL does.
qint64 Field::asInteger() const {
    if (auto* i = std::get_if<qint64>(v_)) return *i;
    if (auto* d = std::get_if<double>(v_)) return qint64(*d);
    if (auto* s = std::get_if<QString>(v_)) return s->trimmed().toLongLong();
    return 0;
}

double Field::asFloat() const {
    if (auto* d = std::get_if<double>(v_)) return *d;
    if (auto* i = std::get_if<qint64>(v_)) return double(*i);
    if (auto* s = std::get_if<QString>(v_)) {
        QString t = s->trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    return 0.0;
}

Money Field::asMoney() const {
    // Whole numbers skip the double, which could not hold every large one exactly.
    if (auto* i = std::get_if<qint64>(v_)) return Money::fromRoubles(*i);
    if (auto* s = std::get_if<QString>(v_)) {
        Money m;
        // Text that is not a number counts as zero, but a number out of range still throws
        // MoneyOverflow.
        return Money::parse(*s, &m) ? m : Money();
    }
    return Money::fromDouble(asFloat());
}

QString Field::asDisplayText(const QLocale& locale) const {
    if (auto* d = std::get_if<double>(v_)) {
        QString s = realText(*d);
        s.replace(QLatin1Char('.'), locale.decimalPoint());
        return s;
    }
    return asString();
}

void Query::clear() {
    close();
    statement_.clear();
}

void Query::setSql(const QString& sql) {
    close();
    statement_.setSql(sql);
}

void Query::setStatement(const Statement& s) {
    close();
    statement_ = s;
}

// Drops the result and its position but keeps the SQL and parameters, so the same query can be
// opened again. Calling it twice is harmless, since forward_ is set to null.
void Query::close() {
    active_ = false;
    if (forward_) sqlite3_finalize(forward_);
    forward_ = nullptr;
    forwardRead_ = 0;
    chunks_.clear();
    chunks_.shrink_to_fit();
    rowCount_ = 0;
    columns_.clear();
    index_.clear();
    pos_ = 0;
}

Query::~Query() {
    close();
}

sqlite3_stmt* Query::prepare() {
    close();
    if (!db_.isOpen()) db_.fail();
    const QByteArray text = sql().toUtf8();
    Stmt st;
    if (sqlite3_prepare_v2(db_.handle(), text.constData(), int(text.size()), &st.s, nullptr) != SQLITE_OK)
        db_.fail();
    if (!st.s) throw AppError(QStringLiteral("Empty statement"));
    bindAll(db_, st.s, statement_.params());
    const int cols = sqlite3_column_count(st.s);
    for (int c = 0; c < cols; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.s, c));
        columns_ << name;
        const QString key = name.toUpper();
        // The first of several equal names wins: in a join returning ID twice, field("ID") reads
        // the left one, and the other is reached by index.
        if (!index_.contains(key)) index_.insert(key, c);
    }
    // Ownership passes to the caller; without clearing st.s the destructor would finalize the
    // statement being returned.
    sqlite3_stmt* out = st.s;
    st.s = nullptr;
    return out;
}

void Query::open() {
    Stmt st;
    st.s = prepare();
    const int cols = sqlite3_column_count(st.s);
    std::vector<ColumnTexts> texts(static_cast<size_t>(cols));
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        if (cols == 0) {
            ++rowCount_;
            continue;
        }
        // Row 1024 starts the second chunk. Later, row 2500 is found in chunk 2 at row 452.
        if (rowCount_ % kChunkRows == 0) {
            chunks_.emplace_back();
            if (rowCount_ > 0) chunks_.back().reserve(kChunkRows * size_t(cols));
        }
        std::vector<DbValue>& chunk = chunks_.back();
        chunk.resize(chunk.size() + size_t(cols));
        readRow(st.s, chunk.data() + chunk.size() - size_t(cols), cols, &texts);
        ++rowCount_;
    }
    if (rc != SQLITE_DONE) {
        close();
        db_.fail();
    }
    active_ = true;
}

void Query::openForward() {
    forward_ = prepare();
    // The only row of a forward walk, reused by each step; pos_ stays 0 until the rows run out.
    chunks_.emplace_back(size_t(columns_.size()));
    active_ = true;
    stepForward();
}

void Query::stepForward() {
    const int rc = sqlite3_step(forward_);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            try {
                // The error is raised before close() finalizes the statement, and the catch lets
                // the query end up closed before the caller sees it.
                db_.fail();
            } catch (...) {
                close();
                throw;
            }
        }
        sqlite3_finalize(forward_);
        forward_ = nullptr;
        // Makes eof() true, while forwardRead_ keeps the number of rows read for recordCount().
        rowCount_ = 0;
        return;
    }
    readRow(forward_, chunks_.front().data(), int(columns_.size()), nullptr);
    rowCount_ = 1;
    ++forwardRead_;
}

qint64 Query::execute() {
    close();
    if (!db_.isOpen()) db_.fail();
    const QByteArray text = sql().toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    qint64 changes = 0;
    while (tail < end) {
        Stmt st;
        // Moves tail past the statement just compiled. Each one is compiled only after the one
        // before has run, so it can use a table that one created. The method opens no transaction
        // itself.
        if (sqlite3_prepare_v2(db_.handle(), tail, int(end - tail), &st.s, &tail) != SQLITE_OK) db_.fail();
        if (!st.s) continue; // blanks or a comment
        bindAll(db_, st.s, statement_.params());
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) db_.fail();
        changes = sqlite3_changes(db_.handle());
    }
    return changes;
}

bool Query::hasField(const QString& name) const {
    return index_.contains(name.toUpper());
}

Field Query::field(const QString& name) const {
    auto it = index_.constFind(name.toUpper());
    if (it == index_.constEnd()) throw AppError(QStringLiteral("Field '%1' not found").arg(name));
    return field(*it);
}

Field Query::field(int column) const {
    static const DbValue null;
    // Past the last row, or for a column index out of range, the field reads as NULL instead of
    // throwing.
    if (pos_ >= rowCount_ || column < 0 || column >= columns_.size()) return Field(&null);
    return Field(&rowAt(pos_)[column]);
}

QString filterTerm(const QString& typed) {
    // The cut comes first, so leading blanks count towards the 200 characters; "  Rent " gives
    // "rent".
    return typed.left(200).toLower().trimmed();
}

QString sqlQuote(const QString& text) {
    QString t = text;
    // For example, it's becomes 'it''s'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}
