#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

class Database;
struct sqlite3_stmt;

// One statement compiled once and run many times with fresh parameters, for bulk writes where
// compiling the same text again for every row would cost more than the row itself.
class PreparedStatement {
public:
    // Compiles `sql` (one statement, named parameters ":fNAME"); throws DbError.
    PreparedStatement(Database& db, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // `name` without the colon, e.g. "fSUMM". Integers bind as integers, doubles as reals, a null
    // QVariant as NULL, everything else as text. Throws AppError for a name the statement lacks.
    void bind(const QString& name, const QVariant& value);
    // For statements run many times: the index of the parameter `name` (without the colon), found
    // once, and binds by it that make no QVariant and no UTF-8 copy per value. Throws AppError for a
    // name the statement lacks; the binds throw DbError.
    int parameter(const QString& name) const;
    void bindText(int index, QStringView text);
    void bindInt(int index, qint64 value);
    void bindNull(int index);
    // Runs the statement to its end and makes it ready for the next set of parameters; returns the
    // number of rows changed. The bound values stay until replaced. Throws DbError.
    qint64 execute();
    // Runs a query and gives the first column of its first row as text (NULL as the empty text), or
    // nothing when it has no row; ready for the next parameters afterwards. Throws DbError.
    std::optional<QString> firstText();
    // The first column of the first row that `accept` takes, as an integer, stepping past the rows it
    // refuses; nothing when no row is taken. Ready for the next parameters afterwards. Throws DbError.
    std::optional<qint64> firstInt(const std::function<bool(qint64)>& accept);

private:
    [[noreturn]] void failAndReset();

    Database& db_;
    sqlite3_stmt* st_ = nullptr;
    // The text bindText bound to each parameter index, which SQLite reads in place until the next.
    std::vector<QByteArray> utf8_;
};
