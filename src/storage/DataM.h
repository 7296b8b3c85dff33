#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Database.h"
#include "Money.h"
#include "Query.h"
#include "RecordStatements.h"
#include "Statement.h"
#include "SteppedStatement.h"
#include "TaxFigures.h"
#include "TaxSettings.h"

class Dialogs;
class PreparedStatement;

using Dict = std::map<QString, QString>;

// The fixed parts of a register's statements: constants of the program, never typed text.
struct RegisterSql {
    QString table;        // "KNIGA"
    QString order;        // "ORDER BY k.KV ASC, k.DATE ASC"
    QStringList searched; // the columns a filter searches
    QStringList amounts;  // expressions over the record "k" whose sums are the register's totals
};

// The active book's records of a register in display order, and what each adds to the totals.
struct RegisterKeys {
    std::vector<qint64> ids;
    std::vector<int> quarters;
    std::vector<Money> amounts; // `width` a record, one per total; a NULL amount adds nothing
    int width = 0;
    int size() const { return int(ids.size()); }
};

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

    // Connects to the file and applies the connection settings; throws DbError. The indexes the
    // registers, books and import rely on are built too, unless `withIndexes` is false: the start-up
    // builds them itself, with progress, once the main window is shown.
    void connect(const QString& path, bool withIndexes = true);
    // Whether an index of buildIndexes is missing (a file of an older version, or a new one).
    bool indexesMissing();
    // Builds the missing indexes. `keepGoing` is asked now and then while SQLite works (it must not use
    // this connection); false interrupts the building, and an index not finished is not kept. Throws
    // DbError.
    void buildIndexes(const std::function<bool()>& keepGoing = {});
    void disconnect();

    static QString creationScript();
    bool createDB(const QString& dbPath, const QString& dbName);
    void CreateFunc();
    void FreeFunc();

    // The period queries of the books: the active book's records of the period that count towards
    // the tax base. Each returns its own rows; no rows, after "База данных не доступна", while the
    // database is closed. Throw DbError.
    Rows getDbKnigaAndTorgToQuery(int KV);
    // The same rows stepped in place, for a book that writes each row as it reads it: restart(KV)
    // runs the query for a quarter. Nothing, after "База данных не доступна", while the database is
    // closed.
    std::unique_ptr<SteppedStatement> getDbKnigaAndTorgStepped();
    // For the progress of such a book, restart(KV) and one step give the quarter's records and trade
    // fees of the active book, those not counted towards the tax base included (at least as many as
    // it lists). Nothing while the database is closed.
    std::unique_ptr<SteppedStatement> countKnigaAndTorg();
    Rows getDbKnigaToQuery(int KV);
    Rows getDbAktivToQuery(int KV);
    Rows getDbTorgToQuery(int KV);
    // The asset expenses of the period: each asset's quarter share (SUM_KVA) once for every quarter
    // of the period in which it is in use.
    Money getDbAktivItogKVA(int KV);
    // The same for several periods from one reading of the assets, a total per selector of `KVs`.
    std::vector<Money> getDbAktivItogKVA(const std::vector<int>& KVs);
    // The records of the period (as getDbKnigaToQuery) stepped in place, for a book that writes each
    // row as it reads it. Nothing, after "База данных не доступна", while the database is closed.
    std::unique_ptr<SteppedStatement> getDbKnigaStepped(int KV);
    // How many rows getDbKnigaToQuery(KV) gives; 0 while the database is closed.
    qint64 countKniga(int KV);
    Dict getDbToDict(const QString& TBL);

    // The ID of the active book; nothing when there is none or the database is closed.
    std::optional<int> activeYearId();
    // The year of the book `idYEAR` (2026); 0 when there is no such book. Throws DbError.
    int bookYear(int idYEAR);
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
    // The saves of the cards. Each inserts the record when `id` is 0 or less and returns the ID the
    // row got; otherwise it updates row `id` and returns `id`. With `asLoaded`, the values the card
    // showed right after loading the row, an update writes only the columns whose value differs
    // from those, and nothing when none does. Throw DbError.
    int saveDohod(int id, const DohodValues& v, const std::optional<DohodValues>& asLoaded = std::nullopt);
    int saveAktiv(int id, const AktivValues& v, const std::optional<AktivValues>& asLoaded = std::nullopt);
    int saveTorg(int id, const TorgValues& v, const std::optional<TorgValues>& asLoaded = std::nullopt);
    int saveVznos(int id, const VznosValues& v, const std::optional<VznosValues>& asLoaded = std::nullopt);
    // Writes a book in one transaction. When it is to be the active book, first every book loses
    // the mark; a failure of that step goes to `clearingFailed` and the save goes on. A refused
    // write leaves the marks as they were. Returns the book's ID; throws DbError.
    int saveBook(int id, const BookRecord& b,
                 const std::function<void(const std::exception&)>& clearingFailed);
    // Updates the S_ORG row `rowid`, or inserts the first row when there is none; throws DbError.
    void saveOrg(const std::optional<qint64>& rowid, const OrgRecord& r);
    // The ID the last insert gave its row; 0 when none.
    qint64 lastInsertId() const { return FDConn.lastInsertId(); }
    // Begins a transaction: the writes until commit() form one; leaving without it rolls them back.
    std::unique_ptr<Transaction> transaction();
    // Whether a transaction is open on the connection; may be asked from another thread.
    bool inTransaction() const;
    // A dated copy of the file in the copies folder beside `dbDir`, marked checked when the file passes
    // the full check; returns its path. Throws DbError.
    QString makeBackup(const QString& dbDir, const QDateTime& now);
    // A statement compiled once and run with fresh parameters many times; throws DbError.
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);
    // The tax settings of a book; nothing when none are saved yet. Both throw DbError.
    std::optional<TaxSettings> taxSettings(int yearId);
    void saveTaxSettings(int yearId, const TaxSettings& settings);
    // What the tax of the active book is calculated from; throws DbError, AppError without an active
    // book.
    TaxBookFigures taxBookFigures();
    // The active book's contribution payments that count towards the tax, by the day paid; throws
    // DbError.
    std::vector<ContributionPayment> contributionPayments(int yearId);
    // A register's records in display order (the active book's; of one type, "+" or "-", when `type`
    // is given) with the amounts of its totals. Throws DbError.
    RegisterKeys registerKeys(const RegisterSql& sql, const QString& type);
    // The rows ("k.*" and the book's YEAR) of the given records, in no particular order. Read through a
    // query of its own, so a grid may fetch rows while the shared query is in use. Throws DbError.
    Query& registerRows(const RegisterSql& sql, const std::vector<qint64>& ids);

    // Shows "Ошибка БД [tag]\r\n" + the error text.
    void reportDbError(const QString& tag, const std::exception& e);

private:
    void notConnected();
    void createBankPartyTable();
    template <class Values>
    int saveRecord(const QString& table, void (*prepare)(Statement&, int, const Values&), int id,
                   const Values& v, const std::optional<Values>& asLoaded);
    Dialogs& dialogs_;
    bool funcRegistered_ = false;
    Query rowsQuery_{FDConn};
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
