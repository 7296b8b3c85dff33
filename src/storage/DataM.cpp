/*
 * Holds the program's SQLite connection and builds the SQL that goes through it: opening and
 * creating files, saving records, and reading books, registers, totals and single values. Most
 * book queries join S_YEAR and keep the records of the year marked '*' in DEFLT, the active book.
 * The small lookups share the query FDQ, so what one of them reads must be copied out before the
 * next call; registerRows has rowsQuery_ for itself, and the book readers return queries of their
 * own. Both shared queries are cleared before the connection closes. SQL functions belong to a
 * connection, so connect registers ru_lower again after each opening once CreateFunc has asked for
 * it.
 */
#include "DataM.h"

#include <algorithm>

#include <QDir>
#include <QLocale>

#include <sqlite3.h>

#include "DbError.h"
#include "DbSafety.h"
#include "Dialogs.h"
#include "Job.h"
#include "PreparedStatement.h"
#include "PrivateFiles.h"
#include "RegisterMatching.h"
#include "TaxSettings.h"

namespace {

// Begins with WHERE and expects S_YEAR under the alias y, so further conditions must follow it
// with AND. A record without a matching year has a null DEFLT after the left join and drops out.
const QString kActive = QStringLiteral("WHERE y.DEFLT = ") + sqlQuote(QStringLiteral("*"));

// SQLite's own lower() folds only ASCII letters, so Cyrillic text is lowered by Qt. A null
// argument gives an empty text, not null.
void ruLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The text is asked for first because that call converts the value to UTF-8; the byte count
    // taken afterwards then belongs to the converted text.
    const unsigned char* t = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray out =
        t ? QString::fromUtf8(reinterpret_cast<const char*>(t), n).toLower().toUtf8() : QByteArray();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `out` dies when
    // this function returns.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// The column declarations of one table, in the creation script's layout.
QString table(const char* name, std::initializer_list<const char*> cols, bool withId, bool withYear) {
    QStringList lines;
    if (withId) lines << QStringLiteral("\t\"ID\"\tINTEGER");
    for (const char* c : cols)
        lines << QStringLiteral("\t") + QString::fromUtf8(c);
    // The keys come after the columns because SQL accepts table constraints only at the end of the
    // list.
    if (withYear) lines << QStringLiteral("\tFOREIGN KEY(\"YEAR_ID\") REFERENCES \"S_YEAR\"(\"ID\")");
    if (withId) lines << QStringLiteral("\tPRIMARY KEY(\"ID\" AUTOINCREMENT)");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\n").arg(QString::fromUtf8(name)) +
           lines.join(QStringLiteral(",\n")) + QStringLiteral("\n);\n");
}

// The first lines of both income and expense report queries: the active book's records that count
// towards the tax base, with the full names of their client and operation.
void addKnigaSelect(Statement& q) {
    q.clear();
    q.add(QStringLiteral("SELECT k.*, c.NAME as ClientName, o.NAME as OperName, y.YEAR FROM KNIGA as k"));
    q.add(QStringLiteral("left join S_CLIENT AS c ON c.NIK=k.client"));
    q.add(QStringLiteral("left join S_OPER AS o ON o.NIK=k.oper"));
    q.add(QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID "));
    q.add(kActive + QStringLiteral(" AND k.UCHET = 1"));
}

// The records of the active book in a register's table, of one type when `type` is given.
QString registerFrom(const RegisterSql& s, const QString& type) {
    QString sql = QStringLiteral(" FROM ") + s.table + QStringLiteral(" AS k ") +
                  QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID ") + kActive;
    if (!type.isEmpty()) sql += QStringLiteral(" AND k.TYPE = ") + sqlQuote(type);
    return sql;
}

} // namespace

// Gives the condition that narrows a query to a period, to be added after an existing WHERE. 21
// and 22 are the first and second half-year, zero or less means no limit, and 3 with the column
// "KV" gives "AND KV = 3".
QString periodLine(int KV, const QString& column) {
    if (KV <= 0) return QString();
    if (KV == 21) return QStringLiteral("AND (KV = 1 OR KV = 2)");
    if (KV == 22) return QStringLiteral("AND (KV = 3 OR KV = 4)");
    return QStringLiteral("AND %1 = %2").arg(column).arg(KV);
}

// Both ends are inclusive. A value that is neither a quarter nor a half-year code, such as 0,
// means the whole year.
QuarterRange periodQuarters(int KV) {
    if (KV == 21) return {1, 2};
    if (KV == 22) return {3, 4};
    if (KV >= 1 && KV <= 4) return {KV, KV};
    return {1, 4};
}

// Counts the quarters of a period in which an asset is in use. With kva of 1 or more the use
// covers the last kva quarters of the year, but none before kv; otherwise it is the quarter kv
// alone. For kv 2 and kva 3 it starts at max(2, 5 - 3) = 2 and ends at 4, so the whole year gives
// 3, the first half-year 1 and the first quarter 0. A kv outside 1 to 4 gives 0.
int quartersOfUse(qint64 kv, qint64 kva, QuarterRange period) {
    if (kv < 1 || kv > 4) return 0;
    const qint64 first = kva >= 1 ? std::max(kv, 5 - std::min<qint64>(kva, 4)) : kv;
    const qint64 last = kva >= 1 ? 4 : kv;
    // The overlap turns negative when the period ends well before the use begins: use from quarter
    // 3 against quarter 1 gives 1 - 3 + 1 = -1, which is raised to 0.
    return int(
        std::max<qint64>(0, std::min<qint64>(last, period.last) - std::max<qint64>(first, period.first) + 1));
}

TDM::TDM(Dialogs& dialogs) : dialogs_(dialogs) {}

TDM::~TDM() {
    disconnect();
}

void TDM::notConnected() {
    dialogs_.showMessage(QStringLiteral("База данных не доступна"));
}

void TDM::reportDbError(const QString& tag, const std::exception& e) {
    dialogs_.showMessage(QStringLiteral("Ошибка БД [") + tag + QStringLiteral("]\r\n") + errorText(e));
}

namespace {
// The name must equal the one inside the SQL: indexesMissing looks for it in the file, and a
// mismatch would make the index seem missing after every build.
struct IndexDef {
    const char* name;
    const char* sql;
};
const IndexDef kIndexes[] = {
    // The duplicate checks of the bank import look records up by date; without this index each
    // check would scan the whole register.
    {"KNIGA_DATE_SUMM", "CREATE INDEX IF NOT EXISTS KNIGA_DATE_SUMM ON KNIGA(DATE, SUMM);"},
    // The register and the books read KNIGA in quarter and date order; walking this index spares
    // SQLite a sort of the whole register (time, and a second copy of it in memory) on every refresh.
    // Records of one date come in the order they were entered (ID). The index also holds what the
    // register's first pass reads (book, type, amount), so that pass never visits the records
    // themselves: at a million records that is the difference between 0.3 s and 3 s. Files made
    // before keep their narrower KNIGA_KV_DATE as well.
    {"KNIGA_KV_DATE_SUMM",
     "CREATE INDEX IF NOT EXISTS KNIGA_KV_DATE_SUMM ON KNIGA(KV, DATE, ID, YEAR_ID, TYPE, SUMM);"},
};

// SQLite interrupts the running statement when this returns nonzero, so "keep going" has to become
// 0. The pointer is the function that buildIndexes received.
int progressTick(void* keepGoing) {
    return (*static_cast<const std::function<bool()>*>(keepGoing))() ? 0 : 1;
}
} // namespace

void TDM::connect(const QString& path, bool withIndexes) {
    // The shared query is emptied before the connection it works on is opened on another file.
    FDQ.clear();
    FDConn.open(path);
    if (FDConn.readOnly()) {
        // Nothing can be added to such a file; the program shows and prints what it holds.
        if (funcRegistered_) CreateFunc();
        return;
    }
    // Without this step the file opens sooner; indexesMissing then tells whether buildIndexes
    // still has work to do.
    if (withIndexes) buildIndexes();
    createTaxSettingsTable(FDConn);
    createBankPartyTable();
    // The file does not store SQL functions, so each new connection needs its own registration.
    if (funcRegistered_) CreateFunc();
}

// The primary key allows one counterparty per record. SQLite carries out the cascade only on a
// connection that has foreign keys switched on.
void TDM::createBankPartyTable() {
    // The counterparty of a record the bank import wrote, as its file named it (the INN, else the
    // account): the import tells the same document again by it after the user renamed the record's
    // client in its card. The row goes with its record.
    FDConn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"KNIGA_BANK\" (\n"
                               "\t\"KNIGA_ID\"\tINTEGER NOT NULL,\n"
                               "\t\"PARTY\"\tvarchar(34) NOT NULL,\n"
                               "\tFOREIGN KEY(\"KNIGA_ID\") REFERENCES \"KNIGA\"(\"ID\") ON DELETE CASCADE,\n"
                               "\tPRIMARY KEY(\"KNIGA_ID\")\n"
                               ");\n"));
}

// A closed or read-only file answers false, since no index could be added to it anyway.
bool TDM::indexesMissing() {
    if (!connected() || FDConn.readOnly()) return false;
    for (const IndexDef& i : kIndexes) {
        SteppedStatement st(FDConn,
                            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = '") +
                                QLatin1String(i.name) + QLatin1Char('\''));
        // No row in sqlite_master means the index does not exist; one missing index settles the
        // answer.
        if (!st.step()) return true;
    }
    return false;
}

// Creates the indexes that are absent; IF NOT EXISTS passes over the others, so it can be run
// again. With keepGoing given, a long build can be stopped midway.
void TDM::buildIndexes(const std::function<bool()>& keepGoing) {
    // The function is asked about once per 100000 steps of SQLite's virtual machine. The cast only
    // fits the pointer to the untyped argument; progressTick restores the const.
    if (keepGoing)
        sqlite3_progress_handler(FDConn.handle(), 100000, progressTick,
                                 const_cast<std::function<bool()>*>(&keepGoing));
    // The destructor removes the handler on every way out, an exception included. Otherwise later
    // statements on this connection would call a function that may no longer exist.
    struct Off {
        sqlite3* db;
        ~Off() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } off{FDConn.handle()};
    for (const IndexDef& i : kIndexes)
        FDConn.exec(QLatin1String(i.sql));
}

// The queries are cleared first because SQLite does not fully close a connection that still has
// open statements. The destructor and createDB come through here as well.
void TDM::disconnect() {
    FDQ.clear();
    rowsQuery_.clear();
    FDConn.close();
}

// Returns the script as text without running it. The single transaction means that a new file gets
// all of its tables or none.
QString TDM::creationScript() {
    QString s = QStringLiteral("BEGIN TRANSACTION;\n");
    s += table("OSNMA",
               {"\"YEAR_ID\"\tINTEGER DEFAULT NULL",        "\"KV\"\ttinyint(1) DEFAULT NULL",
                "\"NAME\"\tvarchar(255) DEFAULT NULL",      "\"DATE_PAY\"\tvarchar(10) DEFAULT NULL",
                "\"DATE_REG\"\tvarchar(10) DEFAULT NULL",   "\"DATE_USE\"\tvarchar(10) DEFAULT NULL",
                "\"STOIM\"\tdecimal(9, 2) DEFAULT NULL",    "\"SROK\"\ttinyint(4) DEFAULT NULL",
                "\"OSTAT\"\tdecimal(9, 2) DEFAULT NULL",    "\"KVA\"\ttinyint(1) DEFAULT NULL",
                "\"DOL_PER\"\tdecimal(3, 2) DEFAULT NULL",  "\"DOL_KVA\"\tdecimal(3, 2) DEFAULT NULL",
                "\"SUM_KVA\"\tdecimal(9, 2) DEFAULT NULL",  "\"SUM_PER\"\tdecimal(9, 2) DEFAULT NULL",
                "\"SUM_PRED\"\tdecimal(9, 2) DEFAULT NULL", "\"SUM_POSL\"\tdecimal(9, 2) DEFAULT NULL",
                "\"DATE_REA\"\tvarchar(10) DEFAULT NULL",   "\"RASCHET\"\tvarchar(1) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL",        "\"UCHET\"\ttinyint(1) DEFAULT 1"},
               true, true);
    // This table has no ID column, which is why saveOrg addresses its row by rowid.
    s += table("S_ORG",
               {"\"TYPE\"\tvarchar(2) DEFAULT 'ip'", "\"NAME\"\tvarchar(255) NOT NULL",
                "\"INN\"\tvarchar(20) DEFAULT NULL", "\"KPP\"\tvarchar(20) DEFAULT NULL",
                "\"OKPO\"\tvarchar(20) DEFAULT NULL", "\"ADRES\"\tvarchar(255) DEFAULT NULL",
                "\"BANK\"\tvarchar(255) DEFAULT NULL"},
               false, false);
    // The uniqueness of NIK here and in S_OPER matters to the book queries: they join on it, and a
    // repeated value would list the same record twice.
    s += table("S_CLIENT",
               {"\"NIK\"\tvarchar(25) NOT NULL UNIQUE", "\"NAME\"\tvarchar(150) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL", "\"INN\"\tvarchar(20) DEFAULT NULL"},
               true, false);
    s += table("S_OPER",
               {"\"NIK\"\tvarchar(25) NOT NULL UNIQUE", "\"NAME\"\tvarchar(50) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL"},
               true, false);
    s += table("S_OSNOV",
               {"\"NIK\"\tvarchar(25) NOT NULL UNIQUE", "\"NAME\"\tvarchar(255) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL"},
               true, false);
    s += table("OPS",
               {"\"YEAR_ID\"\tINTEGER DEFAULT NULL", "\"KV\"\ttinyint(1) DEFAULT NULL",
                "\"DATE\"\tvarchar(10) DEFAULT NULL", "\"DOC_NUM\"\tvarchar(10) DEFAULT NULL",
                "\"PERIOD\"\tvarchar(10) DEFAULT NULL", "\"OPS\"\tdecimal(9, 2) DEFAULT NULL",
                "\"OVN\"\tdecimal(9, 2) DEFAULT NULL", "\"OMS\"\tdecimal(9, 2) DEFAULT NULL",
                "\"ONS\"\tdecimal(9, 2) DEFAULT NULL", "\"VVN\"\tdecimal(9, 2) DEFAULT NULL",
                "\"ODS\"\tdecimal(9, 2) DEFAULT NULL", "\"TYPE\"\tvarchar(1) DEFAULT NULL",
                "\"UCHET\"\ttinyint(1) DEFAULT 1"},
               true, true);
    s += table("KNIGA",
               {"\"YEAR_ID\"\tINTEGER DEFAULT NULL", "\"KV\"\ttinyint(1) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL", "\"CLIENT\"\tvarchar(150) DEFAULT NULL",
                "\"OPER\"\tvarchar(25) DEFAULT NULL", "\"DATE\"\tvarchar(10) DEFAULT NULL",
                "\"DOC_NUM\"\tvarchar(10) DEFAULT NULL", "\"SUMM\"\tdecimal(9, 2) DEFAULT NULL",
                "\"OSNOV\"\tvarchar(255) DEFAULT NULL", "\"UCHET\"\ttinyint(1) DEFAULT 1"},
               true, true);
    s += table("TORG",
               {"\"YEAR_ID\"\tINTEGER DEFAULT NULL", "\"KV\"\ttinyint(1) DEFAULT NULL",
                "\"DATE\"\tvarchar(10) DEFAULT NULL", "\"DOC_NUM\"\tvarchar(10) DEFAULT NULL",
                "\"PERIOD\"\tvarchar(50) DEFAULT NULL", "\"SUMM\"\tdecimal(9, 2) DEFAULT NULL",
                "\"TYPE\"\tvarchar(1) DEFAULT NULL", "\"UCHET\"\ttinyint(1) DEFAULT 1"},
               true, true);
    QStringList year = {QStringLiteral("\"NAME\"\tvarchar(20) DEFAULT NULL"),
                        QStringLiteral("\"YEAR\"\tsmallint(6) NOT NULL"),
                        QStringLiteral("\"DATE\"\tvarchar(10) DEFAULT NULL"),
                        QStringLiteral("\"R1S030\"\tdecimal(9, 2) DEFAULT NULL")};
    // Adds ten pairs of columns. The key is k * 10 padded to three digits, so k = 2 gives G020 and
    // S020, and k = 11 gives G110 and S110.
    for (int k = 2; k <= 11; ++k) {
        const QString key = QStringLiteral("%1").arg(k * 10, 3, 10, QLatin1Char('0'));
        year << QStringLiteral("\"G%1\"\tsmallint(6) DEFAULT NULL").arg(key)
             << QStringLiteral("\"S%1\"\tdecimal(9, 2) DEFAULT NULL").arg(key);
    }
    year << QStringLiteral("\"SUBRF\"\tvarchar(150) DEFAULT NULL")
         << QStringLiteral("\"OKATO\"\tvarchar(20) DEFAULT NULL")
         << QStringLiteral("\"DATE_S\"\tvarchar(10) DEFAULT NULL")
         << QStringLiteral("\"DATE_E\"\tvarchar(10) DEFAULT NULL")
         << QStringLiteral("\"OPB\"\tdecimal(9, 2) DEFAULT NULL")
         << QStringLiteral("\"DEFLT\"\tvarchar(1) DEFAULT NULL")
         << QStringLiteral("\"PATENT\"\tvarchar(25) DEFAULT NULL");
    // Put together by hand because table() takes a fixed list of literals, while some of these
    // columns are computed above.
    QStringList lines{QStringLiteral("\t\"ID\"\tINTEGER")};
    for (const QString& l : year)
        lines << QStringLiteral("\t") + l;
    lines << QStringLiteral("\tPRIMARY KEY(\"ID\" AUTOINCREMENT)");
    // S_YEAR can come last although earlier tables refer to it: SQLite does not look for the
    // parent table when it creates a foreign key.
    s += QStringLiteral("CREATE TABLE IF NOT EXISTS \"S_YEAR\" (\n") + lines.join(QStringLiteral(",\n")) +
         QStringLiteral("\n);\n");
    s += QStringLiteral("COMMIT;\n");
    return s;
}

// Closes the current database and fills a new file through a connection of its own, so TDM stays
// disconnected until connect is called. That call also adds the indexes, if asked to, and the
// tables the script does not have. Failures come as exceptions, not as false.
bool TDM::createDB(const QString& dbPath, const QString& dbName) {
    disconnect();
    if (!makePrivatePath(dbPath)) throw AppError(QStringLiteral("Не удалось создать папку ") + dbPath);
    Database db;
    // The two parts are simply joined, so dbPath has to end with a separator.
    db.open(dbPath + dbName);
    db.exec(creationScript());
    return true;
}

void TDM::CreateFunc() {
    // Set before the connection is checked, so a call made too early is remembered and connect
    // carries it out.
    funcRegistered_ = true;
    if (!connected()) return;
    // SQLITE_DETERMINISTIC promises the same result for the same argument, which lets SQLite avoid
    // repeated calls.
    if (sqlite3_create_function_v2(FDConn.handle(), "ru_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, ruLower, nullptr, nullptr, nullptr) != SQLITE_OK)
        FDConn.fail();
}

void TDM::FreeFunc() {
    funcRegistered_ = false;
    // Null callbacks remove a function. The name, the number of arguments and the encoding must
    // match the registration for SQLite to find it.
    if (connected())
        sqlite3_create_function_v2(FDConn.handle(), "ru_lower", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

// Makes a query that has a connection but no statement yet. The select methods start from it, and
// the book readers return it as it is when no database is open.
TDM::Rows TDM::noRows() {
    return std::make_unique<Query>(FDConn);
}

TDM::Rows TDM::select(const Statement& s) {
    Rows q = noRows();
    q->setStatement(s);
    q->open();
    return q;
}

TDM::Rows TDM::selectForward(const Statement& s) {
    Rows q = noRows();
    q->setStatement(s);
    q->openForward();
    return q;
}

qint64 TDM::execute(const Statement& s) {
    Query q(FDConn);
    q.setStatement(s);
    return q.execute();
}

// Reads one record and throws if there is none, so the caller can use the fields without checking.
// The table name goes into the SQL unchanged and must be one of the program's own.
TDM::Rows TDM::record(const QString& table, int id) {
    Rows q = select(Statement(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID=") +
                              QString::number(id)));
    if (q->eof()) throw AppError(QStringLiteral("Запись %1 в таблице %2 не найдена").arg(id).arg(table));
    q->first();
    return q;
}

// Shared by the four save methods: an id above 0 updates that record, any other inserts a new one.
// The result is the record's id in both cases.
template <class Values>
int TDM::saveRecord(const QString& table, void (*prepare)(Statement&, int, const Values&), int id,
                    const Values& v, const std::optional<Values>& asLoaded) {
    Statement q;
    prepare(q, id, v);
    // The loaded values are put through the same prepare function, so their parameters line up
    // with the new ones for keepUntouchedColumns. `was` is never executed. A new record has
    // nothing to compare.
    if (id > 0 && asLoaded) {
        Statement was;
        prepare(was, id, *asLoaded);
        keepUntouchedColumns(q, table, id, was.params());
    }
    execute(q);
    // Must directly follow the insert, since another insert on this connection would change the
    // value.
    return id > 0 ? id : int(lastInsertId());
}

// In these four methods the table name and the prepare function have to belong to the same table,
// because saveRecord uses both for one record.
int TDM::saveDohod(int id, const DohodValues& v, const std::optional<DohodValues>& asLoaded) {
    return saveRecord(QStringLiteral("KNIGA"), &prepareDohodSave, id, v, asLoaded);
}

int TDM::saveAktiv(int id, const AktivValues& v, const std::optional<AktivValues>& asLoaded) {
    return saveRecord(QStringLiteral("OSNMA"), &prepareAktivSave, id, v, asLoaded);
}

int TDM::saveTorg(int id, const TorgValues& v, const std::optional<TorgValues>& asLoaded) {
    return saveRecord(QStringLiteral("TORG"), &prepareTorgSave, id, v, asLoaded);
}

int TDM::saveVznos(int id, const VznosValues& v, const std::optional<VznosValues>& asLoaded) {
    return saveRecord(QStringLiteral("OPS"), &prepareVznosSave, id, v, asLoaded);
}

// Saves a book and, when it is to be the active one, first takes the mark from all books, so that
// at most one carries it. Both changes share a transaction, and commit is reached only after the
// book itself has been written.
int TDM::saveBook(int id, const BookRecord& b,
                  const std::function<void(const std::exception&)>& clearingFailed) {
    const auto tr = transaction();
    if (b.deflt) {
        try {
            execute(Statement(QStringLiteral("UPDATE S_YEAR SET DEFLT=null")));
        } catch (const std::exception& e) {
            // A failure to clear the old mark is only reported; the book is still saved.
            if (clearingFailed) clearingFailed(e);
        }
    }
    execute(bookSaveStatement(id, b));
    const int saved = id > 0 ? id : int(lastInsertId());
    tr->commit();
    return saved;
}

void TDM::saveOrg(const std::optional<qint64>& rowid, const OrgRecord& r) {
    execute(orgSaveStatement(rowid, r));
}

// An id that does not exist deletes nothing and raises no error.
void TDM::deleteById(const QString& table, int id) {
    execute(Statement(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ID=") +
                      QString::number(id)));
}

std::unique_ptr<Transaction> TDM::transaction() {
    return std::make_unique<Transaction>(FDConn);
}

bool TDM::inTransaction() const {
    // SQLite leaves autocommit mode between BEGIN and the end of a transaction. Asking the
    // connection also covers a transaction begun by plain SQL.
    return connected() && !sqlite3_get_autocommit(FDConn.handle());
}

QString TDM::makeBackup(const QString& dbDir, const QDateTime& now) {
    // A copy counts as good only when the file passes the full check as it is copied.
    const bool sound = problemBeforeWork(*this).isEmpty();
    // The copy is requested even if the check found a problem; `sound` carries the verdict along.
    return backups::make(FDConn, dbDir, now, sound);
}

std::unique_ptr<PreparedStatement> TDM::prepare(const QString& sql) {
    return std::make_unique<PreparedStatement>(FDConn, sql);
}

namespace {

// The records of the period KV, in the order the books list them.
Statement knigaStatement(int KV) {
    Statement s;
    addKnigaSelect(s);
    // KV needs no alias here: of the joined tables only KNIGA has such a column.
    if (const QString p = periodLine(KV); !p.isEmpty()) s.add(p);
    s.add(QStringLiteral("ORDER BY KV ASC, DATE ASC"));
    return s;
}

} // namespace

TDM::Rows TDM::getDbKnigaToQuery(int KV) {
    if (!connected()) {
        notConnected();
        return noRows();
    }
    return select(knigaStatement(KV));
}

// Lets the caller take the rows one step at a time. Null means that no database is open and the
// user has been told, so check it before stepping.
std::unique_ptr<SteppedStatement> TDM::getDbKnigaStepped(int KV) {
    if (!connected()) {
        notConnected();
        return nullptr;
    }
    return std::make_unique<SteppedStatement>(FDConn, knigaStatement(KV).sql());
}

// Counts the rows that getDbKnigaStepped yields for the same period, so the conditions of both
// must stay alike. Without a connection it returns 0 and shows no message.
qint64 TDM::countKniga(int KV) {
    if (!connected()) return 0;
    // The client and operation joins are on unique names: they never change the number of rows.
    SteppedStatement st(FDConn, QStringLiteral("SELECT COUNT(*) FROM KNIGA as k left join S_YEAR AS y ON "
                                               "y.ID=k.YEAR_ID ") +
                                    kActive + QStringLiteral(" AND k.UCHET = 1 ") + periodLine(KV));
    return st.step() ? sqlite3_column_int64(st.handle(), 0) : 0;
}

namespace {

// The records and trade fees of the quarter `kv` (an SQL term), in the order the book lists them.
Statement knigaAndTorgStatement(const QString& kv) {
    Statement s;
    addKnigaSelect(s);
    // `kv` is pasted in as SQL, so it can be a number or a placeholder. The trade fee half below
    // needs the same condition, or the two halves would cover different periods.
    if (!kv.isEmpty()) s.add(QStringLiteral("AND k.KV = ") + kv);
    // UNION ALL: a trade fee that happens to equal a register record in every column is still a
    // payment of its own, and a plain UNION would also sort both sides whole to find such pairs.
    s.add(QStringLiteral("UNION ALL"));
    // UNION ALL pairs columns by position, not by name, so this list must follow the order of
    // KNIGA's columns and then ClientName, OperName and YEAR. A column added to KNIGA needs a
    // counterpart here.
    s.add(QStringLiteral("SELECT t.ID, t.YEAR_ID, t.KV, t.TYPE,"));
    s.add(QStringLiteral("NULL as Client, ") + sqlQuote(QStringLiteral("Торговый сбор")) +
          QStringLiteral(" as OPER, t.DATE, t.DOC_NUM, t.SUMM,"));
    s.add(QStringLiteral(
        "t.PERIOD as OSNOV, t.UCHET, NULL as ClientName, NULL as OperName, y.YEAR FROM TORG as t"));
    s.add(QStringLiteral("left join S_YEAR AS y ON y.ID=t.YEAR_ID"));
    s.add(kActive + QStringLiteral(" AND t.UCHET = 1"));
    if (!kv.isEmpty()) s.add(QStringLiteral("AND t.KV = ") + kv);
    // ID settles records of one date in the order they were entered, as the register shows them;
    // the KV_DATE index yields that order without a sort.
    s.add(QStringLiteral("ORDER BY KV ASC, DATE ASC, ID ASC"));
    return s;
}

} // namespace

TDM::Rows TDM::getDbKnigaAndTorgToQuery(int KV) {
    if (!connected()) {
        notConnected();
        return noRows();
    }
    // A KV of zero or less leaves the term empty, and the whole year is read.
    return select(knigaAndTorgStatement(KV > 0 ? QString::number(KV) : QString()));
}

std::unique_ptr<SteppedStatement> TDM::getDbKnigaAndTorgStepped() {
    if (!connected()) {
        notConnected();
        return nullptr;
    }
    // Bind the quarter to parameter 1 before the first step. The numbered placeholder occurs in
    // both halves but takes one value; left unbound it is null and matches nothing.
    return std::make_unique<SteppedStatement>(FDConn, knigaAndTorgStatement(QStringLiteral("?1")).sql());
}

// The total can exceed the number of rows the book yields, because records left out by UCHET are
// counted too: the index does not hold that column. Parameter 1 is the quarter, as in
// getDbKnigaAndTorgStepped.
std::unique_ptr<SteppedStatement> TDM::countKnigaAndTorg() {
    if (!connected()) return nullptr;
    // From the KV_DATE index alone, without the records themselves: the count is only for the
    // progress, and reading every record for it would cost as much as the book's own reading.
    const QString where =
        QStringLiteral(" WHERE YEAR_ID IN (SELECT ID FROM S_YEAR WHERE DEFLT = '*') AND KV = ?1");
    return std::make_unique<SteppedStatement>(
        FDConn, QStringLiteral("SELECT (SELECT COUNT(*) FROM KNIGA") + where +
                    QStringLiteral(") + (SELECT COUNT(*) FROM TORG") + where + QLatin1Char(')'));
}

TDM::Rows TDM::getDbAktivToQuery(int KV) {
    if (!connected()) {
        notConnected();
        return noRows();
    }
    Statement s;
    s.add(QStringLiteral("SELECT k.*, y.YEAR FROM OSNMA as k"));
    s.add(QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID"));
    s.add(kActive + QStringLiteral(" AND k.UCHET = 1"));
    if (const QString p = periodLine(KV); !p.isEmpty()) s.add(p);
    s.add(QStringLiteral("ORDER BY KV ASC, DATE_PAY ASC"));
    return select(s);
}

TDM::Rows TDM::getDbTorgToQuery(int KV) {
    if (!connected()) {
        notConnected();
        return noRows();
    }
    Statement s;
    s.add(QStringLiteral("SELECT k.*, y.YEAR FROM TORG as k"));
    s.add(QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID"));
    s.add(kActive + QStringLiteral(" AND k.UCHET = 1"));
    if (KV > 0) s.add(QStringLiteral("AND KV = %1").arg(KV));
    s.add(QStringLiteral("ORDER BY KV ASC, DATE ASC"));
    return select(s);
}

// front() is valid even without a connection, since the list version returns one total for each
// period asked for.
Money TDM::getDbAktivItogKVA(int KV) {
    return getDbAktivItogKVA(std::vector<int>{KV}).front();
}

// Reads the assets once for all periods; totals[i] belongs to KVs[i]. The totals are sized before
// the connection is checked, so the caller always gets one for each period, zero if nothing could
// be read.
std::vector<Money> TDM::getDbAktivItogKVA(const std::vector<int>& KVs) {
    std::vector<Money> totals(KVs.size());
    if (!connected()) {
        notConnected();
        return totals;
    }
    // An asset of an earlier quarter may still be in use in this period, so every asset of the
    // year is weighed by its quarters of use within the period. Its own query: a book reading the
    // period's rows is not disturbed.
    Statement s;
    s.add(QStringLiteral("SELECT k.KV, k.KVA, k.SUM_KVA FROM OSNMA as k"));
    s.add(QStringLiteral("left join S_YEAR AS y ON y.ID=k.YEAR_ID"));
    s.add(kActive + QStringLiteral(" AND k.UCHET = 1"));
    s.add(QStringLiteral("ORDER BY KV ASC, DATE_PAY ASC"));
    const Rows q = selectForward(s);
    for (; !q->eof(); q->next())
        for (size_t i = 0; i < KVs.size(); ++i) {
            const qint64 kv = q->field(0).asInteger(), kva = q->field(1).asInteger();
            // The agricultural tax's half-years take the year's share in equal parts.
            if (KVs[i] == 21 || KVs[i] == 22) {
                // Subtracting 20 turns the codes 21 and 22 into half-year 1 or 2.
                totals[i] += halfYearShare(kv, kva, q->field(2).asMoney(), KVs[i] - 20);
                continue;
            }
            // SUM_KVA counts once for each quarter of use. An asset with kv 2, kva 3 and 100.00
            // adds 100.00 to quarter 3 and 300.00 to the whole year.
            const int n = quartersOfUse(kv, kva, periodQuarters(KVs[i]));
            if (n > 0) totals[i] += q->field(2).asMoney() * n;
        }
    return totals;
}

// Turns the first row of a table into a map from column name to display text; for S_YEAR that is
// the active book. Without a connection the map has no keys at all.
Dict TDM::getDbToDict(const QString& TBL) {
    Dict dict;
    if (!connected()) {
        notConnected();
        return dict;
    }
    FDQ.clear();
    QString sql = QStringLiteral("SELECT * FROM ") + TBL;
    if (TBL == QLatin1String("S_YEAR"))
        sql += QStringLiteral(" WHERE DEFLT=") + sqlQuote(QStringLiteral("*"));
    FDQ.add(sql);
    FDQ.open();
    const QLocale locale;
    // The columns are known even when there is no row, so an empty table still gives every key,
    // with an empty text.
    for (int c = 0; c < FDQ.columnNames().size(); ++c)
        dict[FDQ.columnNames().at(c)] = FDQ.eof() ? QString() : FDQ.field(c).asDisplayText(locale);
    return dict;
}

// No value can mean no connection, no active book or a failed query; the error is swallowed and no
// message appears.
std::optional<int> TDM::activeYearId() {
    if (!connected()) return std::nullopt;
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT ID FROM S_YEAR WHERE DEFLT=") + sqlQuote(QStringLiteral("*")));
        FDQ.open();
        if (!FDQ.eof()) return int(FDQ.field(QStringLiteral("ID")).asInteger());
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// An unknown id, or a year that is not a number, gives 0. Unlike its neighbours it does not check
// the connection, so a database must be open.
int TDM::bookYear(int idYEAR) {
    const auto q = prepare(QStringLiteral("SELECT YEAR FROM S_YEAR WHERE ID = :fID"));
    q->bind(QStringLiteral("fID"), idYEAR);
    return q->firstText().value_or(QString()).toInt();
}

QString TDM::getActiveYearName() {
    if (!connected()) return QString();
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT NAME FROM S_YEAR WHERE DEFLT=") + sqlQuote(QStringLiteral("*")));
        FDQ.open();
        const Field f = FDQ.field(QStringLiteral("NAME"));
        if (!f.isNull()) return f.asString();
    } catch (const std::exception&) {
    }
    return QStringLiteral("???");
}

std::optional<QString> TDM::orgName() {
    if (!connected()) return std::nullopt;
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT NAME,TYPE FROM S_ORG"));
        FDQ.open();
        const Field name = FDQ.field(QStringLiteral("NAME"));
        // The prefix is added only for the type "ip". The name is trimmed for the comparison
        // alone, so it is returned with any outer spaces it was stored with.
        if (!name.isNull()) {
            // A name stored with its "ИП" before the card dropped it gets no second one.
            if (FDQ.field(QStringLiteral("TYPE")).asString() == QLatin1String("ip") &&
                !name.asString().trimmed().startsWith(QStringLiteral("ИП ")))
                return QStringLiteral("ИП ") + name.asString();
            return name.asString();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

QString TDM::getOrgINN() {
    if (!connected()) return QString();
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT INN FROM S_ORG"));
        FDQ.open();
        return FDQ.field(QStringLiteral("INN")).asString();
    } catch (const std::exception&) {
        return QString();
    }
}

// Only SEARCH is quoted; TBL and FLD become part of the SQL and must be the program's own names.
// False can also mean no connection or a failed query, not just that the value is absent.
bool TDM::ifExistCheck(const QString& TBL, const QString& FLD, const QString& SEARCH) {
    if (!connected()) return false;
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT count(") + FLD + QStringLiteral(") as count FROM ") + TBL +
                QStringLiteral(" WHERE ") + FLD + QStringLiteral(" = ") + sqlQuote(SEARCH));
        FDQ.open();
        // An aggregate without GROUP BY yields exactly one row, so no check for an empty result is
        // needed.
        return FDQ.field(QStringLiteral("count")).asInteger() > 0;
    } catch (const std::exception&) {
        dialogs_.showMessage(QStringLiteral("ifExistCheck Error\r\n") + TBL + QStringLiteral(" / ") + FLD +
                             QStringLiteral(" / ") + SEARCH);
        return false;
    }
}

// Looks through the records of all books, not just the active one. An empty `num` drops that
// condition, so a record with any document number then counts as a match.
bool TDM::ifKnigaExistCheck(const QString& dt, const QString& num, const QString& summ, const QString& client,
                            const QString& tp) {
    if (!connected()) return false;
    try {
        FDQ.clear();
        FDQ.add(QStringLiteral("SELECT count(*) as count FROM KNIGA"));
        FDQ.add(QStringLiteral("WHERE DATE = :fDATE"));
        if (!num.isEmpty()) FDQ.add(QStringLiteral("AND DOC_NUM = :fDOC_NUM"));
        FDQ.add(QStringLiteral("AND SUMM = :fSUMM AND CLIENT = :fCLIENT AND TYPE = :fTYPE"));
        FDQ.setParam(QStringLiteral("fDATE"), dt);
        // The same test guards the condition above and its value here, which keeps the parameters
        // in line with the placeholders.
        if (!num.isEmpty()) FDQ.setParam(QStringLiteral("fDOC_NUM"), num);
        // SUMM is declared decimal, so SQLite compares it as a number even with a text operand:
        // "12.50" equals a stored 12.5.
        FDQ.setParam(QStringLiteral("fSUMM"), summ);
        FDQ.setParam(QStringLiteral("fCLIENT"), client);
        FDQ.setParam(QStringLiteral("fTYPE"), tp);
        FDQ.open();
        return FDQ.field(QStringLiteral("count")).asInteger() > 0;
    } catch (const std::exception& e) {
        reportDbError(QStringLiteral("ifKnigaExistCheck"), e);
        return false;
    }
}

QString TDM::getClientByINN(const QString& INN, bool getName) {
    if (!connected()) return QString();
    try {
        FDQ.clear();
        // The count makes this one row even when nothing matches. INN is not unique, and if
        // several clients share it, SQLite picks which of them supplies NAME and NIK.
        FDQ.add(QStringLiteral("SELECT NAME, NIK, count(NIK) as count FROM S_CLIENT WHERE INN=") +
                sqlQuote(INN));
        FDQ.open();
        if (FDQ.field(QStringLiteral("count")).asInteger() > 0)
            return FDQ.field(getName ? QStringLiteral("NAME") : QStringLiteral("NIK")).asString();
    } catch (const std::exception& e) {
        reportDbError(QStringLiteral("getClientByINN"), e);
    }
    return QString();
}

// Reads the light first pass of a register: the id, quarter and amounts of each record, in the
// order given by `s`. The lists run in parallel, and the amounts lie flat, `width` to a record:
// with a width of 2, the record at index 3 has its amounts at 6 and 7.
RegisterKeys TDM::registerKeys(const RegisterSql& s, const QString& type) {
    RegisterKeys keys;
    keys.width = int(s.amounts.size());
    QString sql = QStringLiteral("SELECT k.ID, k.KV");
    for (const QString& a : s.amounts)
        sql += QStringLiteral(", ") + a;
    SteppedStatement st(FDConn, sql + registerFrom(s, type) + QLatin1Char(' ') + s.order);
    while (st.step()) {
        keys.ids.push_back(sqlite3_column_int64(st.handle(), 0));
        const DbValue kv = st.value(1);
        keys.quarters.push_back(int(Field(&kv).asInteger()));
        for (int a = 0; a < keys.width; ++a) {
            const DbValue v = st.value(2 + a);
            // A null amount is stored as Money() rather than skipped; otherwise the amounts of all
            // later records would shift.
            keys.amounts.push_back(std::holds_alternative<std::monostate>(v) ? Money() : Field(&v).asMoney());
        }
    }
    return keys;
}

// Returns the ids of matching records in ascending order, not in the register's. Each range is
// searched between its end ids, so a matching record that lies between them is found even if it is
// not in `ids`.
std::vector<qint64> registerMatching(TDM& dm, const RegisterSql& s, const QString& type, const QString& term,
                                     std::vector<qint64> ids, const std::atomic<bool>* stop) {
    std::vector<qint64> found;
    std::sort(ids.begin(), ids.end());
    QString any;
    for (const QString& c : s.searched)
        any += (any.isEmpty() ? QString() : QStringLiteral(" OR ")) + QStringLiteral("ru_lower(k.") + c +
               QStringLiteral(") LIKE ?3");
    // Only the column is lowered, and LIKE ignores case just for ASCII, so `term` must arrive in
    // lower case. The connection needs ru_lower registered, or the statement cannot be prepared.
    SteppedStatement st(dm.FDConn, QStringLiteral("SELECT k.ID") + registerFrom(s, type) +
                                       QStringLiteral(" AND k.ID BETWEEN ?1 AND ?2 AND (") + any +
                                       QStringLiteral(") ORDER BY k.ID"));
    // A percent sign or underscore inside the term also works as a wildcard of LIKE.
    const QByteArray pattern = (QLatin1Char('%') + term + QLatin1Char('%')).toUtf8();
    // SQLITE_STATIC means SQLite makes no copy, so `pattern` must stay unchanged until the last
    // step.
    sqlite3_bind_text(st.handle(), 3, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    // A range of this many records is a few tens of milliseconds of a million-record year.
    constexpr size_t kRange = 32768;
    // With 70000 ids the ranges start at 0, 32768 and 65536, and the last is cut at index 69999.
    for (size_t i = 0; i < ids.size(); i += kRange) {
        // Cancelling takes effect between ranges and discards what was found so far. A null `stop`
        // means the search cannot be cancelled.
        if (stop && stop->load(std::memory_order_relaxed)) throw JobCancelled();
        // A statement must be reset before new values are bound. The reset keeps earlier bindings,
        // so the pattern is bound only once.
        sqlite3_reset(st.handle());
        sqlite3_bind_int64(st.handle(), 1, ids[i]);
        sqlite3_bind_int64(st.handle(), 2, ids[std::min(i + kRange, ids.size()) - 1]);
        while (st.step())
            found.push_back(sqlite3_column_int64(st.handle(), 0));
    }
    return found;
}

// Fetches the full records for a set of ids. The result is the shared rowsQuery_, valid until the
// next call or disconnect, and its rows come in no promised order, so match them by ID. An empty
// set becomes "IN ()", which SQLite accepts and which matches nothing.
Query& TDM::registerRows(const RegisterSql& s, const std::vector<qint64>& ids) {
    QString list;
    list.reserve(qsizetype(ids.size()) * 8);
    for (const qint64 id : ids) {
        if (!list.isEmpty()) list += QLatin1Char(',');
        list += QString::number(id);
    }
    rowsQuery_.clear();
    rowsQuery_.add(QStringLiteral("SELECT k.*, y.YEAR") + registerFrom(s, QString()) +
                   QStringLiteral(" AND k.ID IN (") + list + QLatin1Char(')'));
    rowsQuery_.open();
    return rowsQuery_;
}
