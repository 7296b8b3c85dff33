#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QString>

#include "Database.h"
#include "Money.h"
#include "Query.h"
#include "Statement.h"
#include "TaxFigures.h"
#include "TaxSettings.h"

class Dialogs;
class PreparedStatement;

using Dict = std::map<QString, QString>;

// The data module: the program's one connection, the SQL function ru_lower and every data operation
// the windows, books and the import call. Callers hand it statements and get values, or a result of
// their own; the connection and the module's query stay inside storage.
class TDM {
public:
    // The rows of one query, owned by the caller: nothing else reads or closes them.
    using Rows = std::unique_ptr<Query>;

    explicit TDM(Dialogs& dialogs);
    ~TDM();

    Database FDConn;
    Query FDQ{FDConn};

    // Set by the main window: the whole content of the file was replaced (a copy restored), so every
    // window shows it again.
    std::function<void()> dataReplaced;

    Dialogs& dialogs() { return dialogs_; }
    bool connected() const { return FDConn.isOpen(); }

    // Connects to the file and applies the connection settings; throws DbError.
    void connect(const QString& path);
    void disconnect();

    static QString creationScript();
    bool createDB(const QString& dbPath, const QString& dbName);
    void CreateFunc();
    void FreeFunc();

    // The period queries of the books: the active book's records of the period that count towards
    // the tax base. Each returns its own rows; no rows, after "База данных не доступна", while the
    // database is closed. Throw DbError.
    Rows getDbKnigaAndTorgToQuery(int KV);
    Rows getDbKnigaToQuery(int KV);
    Rows getDbAktivToQuery(int KV);
    Rows getDbTorgToQuery(int KV);
    // The asset expenses of the period: each asset's quarter share (SUM_KVA) once for every quarter
    // of the period in which it is in use.
    Money getDbAktivItogKVA(int KV);
    Dict getDbToDict(const QString& TBL);

    // The ID of the active book; nothing when there is none or the database is closed.
    std::optional<int> activeYearId();
    QString getActiveYearName();
    // The organisation's name as the caption and printouts show it ("ИП " before a sole trader's);
    // nothing when there is no record or the database is closed.
    std::optional<QString> orgName();
    QString getOrgINN();
    bool ifExistCheck(const QString& TBL, const QString& FLD, const QString& SEARCH);
    bool ifKnigaExistCheck(const QString& dt, const QString& num, const QString& summ, const QString& client,
                           const QString& tp);
    QString getClientByINN(const QString& INN, bool getName);

    // Runs a query and keeps all its rows; throws DbError.
    Rows select(const Statement& s);
    // Runs a query whose rows are read once, first to last, as next() steps to them: for callers
    // that turn the rows into something of their own. Throws DbError.
    Rows selectForward(const Statement& s);
    // A result without rows, for a caller whose query failed.
    Rows noRows();
    // Runs one or more writing statements; returns the changes of the last one; throws DbError.
    qint64 execute(const Statement& s);
    // The row `id` of `table`, current; throws AppError when it no longer exists, DbError when the
    // read fails.
    Rows record(const QString& table, int id);
    // Deletes the row `id` of `table`; throws DbError.
    void deleteById(const QString& table, int id);
    // The ID the last insert gave its row; 0 when none.
    qint64 lastInsertId() const { return FDConn.lastInsertId(); }
    // Begins a transaction: the writes until commit() form one; leaving without it rolls them back.
    std::unique_ptr<Transaction> transaction();
    // A statement compiled once and run with fresh parameters many times; throws DbError.
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);
    // The tax settings of a book; nothing when none are saved yet. Both throw DbError.
    std::optional<TaxSettings> taxSettings(int yearId);
    void saveTaxSettings(int yearId, const TaxSettings& settings);
    // What the tax of the active book is calculated from; throws DbError, AppError without an active
    // book.
    TaxBookFigures taxBookFigures();

    // Shows "Ошибка БД [tag]\r\n" + the error text.
    void reportDbError(const QString& tag, const std::exception& e);

private:
    void notConnected();
    Dialogs& dialogs_;
    bool funcRegistered_ = false;
};

// The period line of a report query: "" for the whole year, the half-year or quarter condition.
QString periodLine(int KV, const QString& column = QStringLiteral("KV"));

// The first and last quarter of a report period selector: 0 or less the year, 1 to 4 that quarter,
// 21 and 22 the half-years.
struct QuarterRange {
    int first, last;
};
QuarterRange periodQuarters(int KV);

// How many of the quarters first..last an asset's cost is an expense in. Within the tax period the
// cost is spread in equal quarter shares over the asset's KVA quarters of use, which end with the
// fourth and never begin before the asset's own quarter KV. An asset without a count of quarters
// (KVA 0) is an expense of its own quarter only; an asset without a quarter (KV 0) of none.
int quartersOfUse(qint64 kv, qint64 kva, QuarterRange period);
