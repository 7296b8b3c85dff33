/*
 * Checks the data module against a real SQLite file: the schema its script creates, the queries by
 * period, the asset and tax totals, the lookups, the saving of a record card and the error texts.
 * Each test builds its own TestProgram, fills tables through its helpers or plain SQL, calls the
 * module through p.dm and compares what comes back, so no test depends on another's data. Amounts
 * are compared as Money, whose unit is a ten-thousandth. Messages meant for the user collect in
 * p.dialogs, where a test can tell a silent result from a reported one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DataM.h"
#include "DbError.h"
#include "Lookups.h"
#include "TestSupport.h"

namespace {

// Describes each column as "name|type|notnull|default", in table order. A column declared with
// DEFAULT NULL ends in the word NULL, while one with no default ends in nothing, as in
// "ID|INTEGER|0|". It runs on the module's shared query, so whatever FDQ held before is replaced.
QStringList columnsOf(TestProgram& p, const QString& table) {
    QStringList cols;
    p.dm->FDQ.setSql(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
            .arg(table));
    p.dm->FDQ.open();
    for (p.dm->FDQ.first(); !p.dm->FDQ.eof(); p.dm->FDQ.next())
        cols << QStringList{p.dm->FDQ.field(0).asString(), p.dm->FDQ.field(1).asString(),
                            p.dm->FDQ.field(2).asString(), p.dm->FDQ.field(3).asString()}
                    .join(QLatin1Char('|'));
    return cols;
}

} // namespace

TEST(Schema, CreatesNineTablesWithTheirColumns) {
    TestProgram p;
    EXPECT_TRUE(QFile::exists(p.dbPath()));
    // Ordering by rowid lists the tables as the script creates them. The name filter leaves out
    // SQLite's own tables, such as the sequence table that AUTOINCREMENT brings.
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                      "WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid)")),
              QStringLiteral("OSNMA,S_ORG,S_CLIENT,S_OPER,S_OSNOV,OPS,KNIGA,TORG,S_YEAR,NALOG,KNIGA_BANK"));
    EXPECT_EQ(
        columnsOf(p, QStringLiteral("KNIGA")),
        (QStringList{"ID|INTEGER|0|", "YEAR_ID|INTEGER|0|NULL", "KV|tinyint(1)|0|NULL",
                     "TYPE|varchar(1)|0|NULL", "CLIENT|varchar(150)|0|NULL", "OPER|varchar(25)|0|NULL",
                     "DATE|varchar(10)|0|NULL", "DOC_NUM|varchar(10)|0|NULL", "SUMM|decimal(9, 2)|0|NULL",
                     "OSNOV|varchar(255)|0|NULL", "UCHET|tinyint(1)|0|1"}));
    EXPECT_EQ(columnsOf(p, QStringLiteral("S_ORG")).first(), QStringLiteral("TYPE|varchar(2)|0|'ip'"));
    EXPECT_EQ(columnsOf(p, QStringLiteral("S_CLIENT")),
              (QStringList{"ID|INTEGER|0|", "NIK|varchar(25)|1|", "NAME|varchar(150)|0|NULL",
                           "TYPE|varchar(1)|0|NULL", "INN|varchar(20)|0|NULL"}));
    const QStringList year = columnsOf(p, QStringLiteral("S_YEAR"));
    // Fatal on purpose: the indexes below go up to 31 and would run past a shorter list.
    ASSERT_EQ(year.size(), 32);
    EXPECT_EQ(year[2], QStringLiteral("YEAR|smallint(6)|1|"));
    EXPECT_EQ(year[5], QStringLiteral("G020|smallint(6)|0|NULL"));
    EXPECT_EQ(year[24], QStringLiteral("S110|decimal(9, 2)|0|NULL"));
    EXPECT_EQ(year[31], QStringLiteral("PATENT|varchar(25)|0|NULL"));
    EXPECT_EQ(columnsOf(p, QStringLiteral("OSNMA")).size(), 21);
    EXPECT_EQ(columnsOf(p, QStringLiteral("OPS")).size(), 14);
    // SQLite keeps the text of a CREATE statement as it was written, so the line break and tab
    // inside the expected piece must match the script exactly.
    EXPECT_TRUE(p.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='KNIGA'"))
                    .contains(QStringLiteral("FOREIGN KEY(\"YEAR_ID\") REFERENCES "
                                             "\"S_YEAR\"(\"ID\"),\n\tPRIMARY KEY(\"ID\" AUTOINCREMENT)")));
}

TEST(Schema, ScriptRunsAgainOnlyAddingMissingTables) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    p.addKniga(book, 1, QStringLiteral("+"), QStringLiteral("2024-01-10"), QStringLiteral("100"));
    // With one table gone and one holding a record, the second run has to restore OPS and leave
    // KNIGA's row alone; a script that dropped or recreated tables would lose the row.
    p.exec(QStringLiteral("DROP TABLE OPS"));
    p.exec(TDM::creationScript());
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT count(*) FROM KNIGA")), QStringLiteral("1"));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='OPS'")),
              QStringLiteral("1"));
}

TEST(Schema, ConstraintsAndDefaults) {
    TestProgram p;
    try {
        // No book has been added yet, so year 77 refers to nothing.
        p.exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, SUMM) VALUES(77, 1)"));
        FAIL() << "foreign key not enforced";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isForeignKeyViolation()) << e.text().toStdString();
    }
    p.exec(QStringLiteral("INSERT INTO S_CLIENT(NIK) VALUES('Альфа')"));
    try {
        p.exec(QStringLiteral("INSERT INTO S_CLIENT(NIK) VALUES('Альфа')"));
        FAIL() << "unique not enforced";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation());
        EXPECT_TRUE(e.text().contains(QStringLiteral("UNIQUE")));
    }
    const int book = p.addBook(2024, true);
    // UCHET is left out, so the stored 1 comes from the column's default; the same goes for TYPE
    // in the S_ORG insert below.
    p.exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, SUMM) VALUES(%1, 5)").arg(book));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT UCHET FROM KNIGA")), QStringLiteral("1"));
    p.exec(QStringLiteral("INSERT INTO S_ORG(NAME) VALUES('x')"));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT TYPE FROM S_ORG")), QStringLiteral("ip"));
    // These are settings of the connection, not of the schema. SQLite reports synchronous FULL as
    // 2.
    EXPECT_EQ(p.scalar(QStringLiteral("PRAGMA synchronous")), QStringLiteral("2"));
    EXPECT_EQ(p.scalar(QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
    EXPECT_EQ(p.scalar(QStringLiteral("PRAGMA locking_mode")), QStringLiteral("exclusive"));
    EXPECT_EQ(p.scalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

TEST(DataModule, PeriodQueries) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    const int other = p.addBook(2023, false);
    // The records go in out of date order, so the expected lists also prove the sorting by date.
    // The 999 is not counted and the 777 belongs to the inactive book; neither may turn up in a
    // result.
    p.addKniga(book, 2, QStringLiteral("+"), QStringLiteral("2024-05-02"), QStringLiteral("200"));
    p.addKniga(book, 1, QStringLiteral("+"), QStringLiteral("2024-02-01"), QStringLiteral("100"));
    p.addKniga(book, 1, QStringLiteral("-"), QStringLiteral("2024-01-15"), QStringLiteral("50"));
    p.addKniga(book, 3, QStringLiteral("+"), QStringLiteral("2024-08-01"), QStringLiteral("300"));
    p.addKniga(book, 1, QStringLiteral("+"), QStringLiteral("2024-01-20"), QStringLiteral("999"), {}, {}, {},
               {}, 0);
    p.addKniga(other, 1, QStringLiteral("+"), QStringLiteral("2023-01-20"), QStringLiteral("777"));
    p.exec(QStringLiteral("INSERT INTO TORG(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE) "
                          "VALUES(%1, 1, '2024-01-16', '7', 'I кв. 2024', 40, '-')")
               .arg(book));

    // Starts from first(), so it reads the whole result even when the caller has already moved
    // through part of it.
    auto summs = [](const TDM::Rows& rows) {
        Query& q = *rows;
        QStringList s;
        for (q.first(); !q.eof(); q.next())
            s << q.field(QStringLiteral("SUMM")).asString();
        return s;
    };
    // Besides the quarters 1 to 4, a period can be 21 for the first half-year, 22 for the second
    // and 0 for the whole year.
    EXPECT_EQ(summs(p.dm->getDbKnigaToQuery(21)), (QStringList{"50", "100", "200"}));
    EXPECT_EQ(summs(p.dm->getDbKnigaToQuery(22)), (QStringList{"300"}));
    EXPECT_EQ(summs(p.dm->getDbKnigaToQuery(0)), (QStringList{"50", "100", "200", "300"}));
    // The same rows stepped in place, and their count for a book's progress and sheet: the record
    // not counted towards the base (UCHET 0) and the other book's are in neither.
    for (const int kv : {0, 1, 2, 4, 21, 22}) {
        const auto stepped = p.dm->getDbKnigaStepped(kv);
        QStringList s;
        // A stepped statement stands before its first row, so step() is called before the first
        // read as well as between rows, and there is no going back to the start.
        while (stepped->step())
            s << QString::fromUtf8(stepped->text(stepped->column("SUMM")));
        EXPECT_EQ(s, summs(p.dm->getDbKnigaToQuery(kv))) << kv;
        EXPECT_EQ(p.dm->countKniga(kv), s.size()) << kv;
    }
    // The query that joins in the trade fees does not widen 21 to a half-year: it gives no rows,
    // though quarters 1 and 2 both hold records.
    EXPECT_EQ(summs(p.dm->getDbKnigaAndTorgToQuery(21)), QStringList());
    const TDM::Rows rows = p.dm->getDbKnigaAndTorgToQuery(1);
    Query& q = *rows;
    // The fee of 16 January falls between the records of 15 January and 1 February, so it is the
    // second row, which first() and next() reach below. Its OPER is a fixed text and its OSNOV is
    // the fee's PERIOD.
    EXPECT_EQ(summs(rows), (QStringList{"50", "40", "100"}));
    q.first();
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("OPER")).asString(), QStringLiteral("Торговый сбор"));
    EXPECT_EQ(q.field(QStringLiteral("OSNOV")).asString(), QStringLiteral("I кв. 2024"));
    EXPECT_TRUE(q.field(QStringLiteral("OperName")).isNull());
    EXPECT_EQ(q.field(QStringLiteral("TYPE")).asString(), QStringLiteral("-"));
    EXPECT_EQ(summs(p.dm->getDbTorgToQuery(1)), (QStringList{"40"}));
    EXPECT_EQ(summs(p.dm->getDbTorgToQuery(2)), QStringList());

    // With no assets entered the total is zero, not an error.
    EXPECT_EQ(p.dm->getDbAktivItogKVA(2), Money());
    p.exec(QStringLiteral(
               "INSERT INTO OSNMA(YEAR_ID, KV, NAME, DATE_PAY, SUM_KVA, TYPE) VALUES(%1, 2, 'Станок', "
               "'2024-05-01', 33.3333, '-'), (%1, 2, 'Пила', '2024-05-03', 0.0001, '-')")
               .arg(book));
    // 33.3333 + 0.0001 is 33.3334, or 333334 units. Neither asset has a KVA, so each counts once,
    // in its own quarter 2, and the half-year total is the same as the quarter's.
    EXPECT_EQ(p.dm->getDbAktivItogKVA(2), Money::fromUnits(333334));
    EXPECT_EQ(p.dm->getDbAktivItogKVA(21), Money::fromUnits(333334));
    EXPECT_EQ(p.dm->getDbAktivToQuery(22)->recordCount(), 0);

    // A book reads its period's rows while it asks for the asset total: each keeps its own result.
    const TDM::Rows income = p.dm->getDbKnigaToQuery(21);
    // The first two calls put the result on its second row, the 100. After the total has been
    // asked for, it must still stand there and still be readable from the start.
    income->first();
    income->next();
    EXPECT_EQ(p.dm->getDbAktivItogKVA(2), Money::fromUnits(333334));
    EXPECT_EQ(income->field(QStringLiteral("SUMM")).asString(), QStringLiteral("100"));
    EXPECT_EQ(summs(income), (QStringList{"50", "100", "200"}));
}

// A trade fee equal in every column to a register record is a payment of its own: both are in the
// book. Records of one date come in the order they were entered, trade fees among them by their ID.
TEST(DataModule, TradeFeesBesideEqualRecords) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    // IDs 5, 9 and 3 are written in that order, so the expected order can come only from sorting.
    // One arg() call fills every %1 in the text.
    p.exec(QStringLiteral("INSERT INTO KNIGA(ID, YEAR_ID, KV, TYPE, OPER, DATE, DOC_NUM, SUMM, OSNOV) VALUES"
                          "(5, %1, 1, '-', 'Торговый сбор', '2024-01-16', '7', 40, 'I кв. 2024'),"
                          "(9, %1, 1, '+', NULL, '2024-01-16', '8', 70, 'оплата'),"
                          "(3, %1, 1, '+', NULL, '2024-01-16', '9', 30, 'аванс')")
               .arg(book));
    p.exec(QStringLiteral("INSERT INTO TORG(ID, YEAR_ID, KV, DATE, DOC_NUM, PERIOD, SUMM, TYPE) VALUES"
                          "(5, %1, 1, '2024-01-16', '7', 'I кв. 2024', 40, '-'),"
                          "(7, %1, 1, '2024-01-16', '6', 'I кв. 2024', 60, '-')")
               .arg(book));
    const TDM::Rows result = p.dm->getDbKnigaAndTorgToQuery(1);
    Query& q = *result;
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.field(QStringLiteral("ID")).asString() + u' ' + q.field(QStringLiteral("SUMM")).asString();
    // "5 40" has to appear twice, once from each table; a union that removes duplicates would
    // merge the pair. Fee 7 falls between records 5 and 9, which shows one ordering by ID across
    // both tables.
    EXPECT_EQ(rows, (QStringList{"3 30", "5 40", "5 40", "7 60", "9 70"}));
}

// An asset's quarter share is an expense of each of its quarters of use: the last KVA quarters of
// the year, never before its own quarter; without a count of quarters, its own quarter only. The
// agricultural tax's half-years (21, 22) take the year's part in equal shares over the half-years of
// use: 120 000 of the first asset is 60 000 in each.
TEST(DataModule, AssetExpensesOverTheQuartersOfUse) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    // KV 2, KVA 3: quarters 2 to 4. KV 3, KVA 4: quarters 3 and 4 only. KV 1 without KVA: quarter 1.
    // KV 0 (no quarter): none. Not counted (UCHET 0): none.
    p.exec(QStringLiteral("INSERT INTO OSNMA(YEAR_ID, KV, KVA, SUM_KVA, UCHET) VALUES(%1, 2, 3, 40000, 1), "
                          "(%1, 3, 4, 300, 1), (%1, 1, NULL, 7, 1), (%1, 0, 4, 11, 1), (%1, 1, 4, 5000, 0)")
               .arg(book));
    // Quarter 3 is 40000 + 300. Period 21 is 60000 + 7, since 120000 is halved between the
    // half-years instead of giving 40000 to the first and 80000 to the second. Period 22 is 60000
    // + 600, as the second asset is used in quarters 3 and 4 only. The whole year is 120000 + 600
    // + 7.
    const std::pair<int, qint64> periods[] = {{1, 7},      {2, 40000},  {3, 40300}, {4, 40300},
                                              {21, 60007}, {22, 60600}, {0, 120607}};
    std::vector<int> kvs;
    std::vector<Money> expected;
    for (const auto& [kv, amount] : periods) {
        EXPECT_EQ(p.dm->getDbAktivItogKVA(kv), Money::fromUnits(amount * 10000)) << kv;
        kvs.push_back(kv);
        expected.push_back(Money::fromUnits(amount * 10000));
    }
    // A book asks for all its periods at once, from one reading of the assets.
    EXPECT_EQ(p.dm->getDbAktivItogKVA(kvs), expected);
}

TEST(DataModule, DictionariesAndLookups) {
    TestProgram p;
    Dict none = p.dm->getDbToDict(QStringLiteral("S_YEAR"));
    // Without an active book the dictionary still has a key for each column of S_YEAR, with an
    // empty value, so a caller can look up names before any book exists.
    EXPECT_EQ(none.size(), 32u);
    EXPECT_EQ(none.at(QStringLiteral("NAME")), QString());
    EXPECT_EQ(p.dm->getActiveYearName(), QStringLiteral("???"));

    int bookChoice = 0;
    // The callback stands for opening the book choice. Counting its calls shows that a missing
    // book is both reported and followed by that choice, while the answer is still 0.
    const auto activeYearID = [&] { return askActiveYearID(*p.dm, p.dialogs, [&] { ++bookChoice; }); };
    EXPECT_EQ(activeYearID(), 0);
    EXPECT_EQ(bookChoice, 1);
    EXPECT_EQ(p.dialogs.messages.last(),
              QStringLiteral("Отсутствует активная книга доходов.\r\nСоздайте активную "
                             "книгу в справочнике \"Выбор книги\"."));

    const int book = p.addBook(2024, true, QStringLiteral("Книга 2024"));
    p.exec(QStringLiteral("UPDATE S_YEAR SET R1S030=1234.5, S030=10 WHERE ID=%1").arg(book));
    Dict d = p.dm->getDbToDict(QStringLiteral("S_YEAR"));
    // Numbers come out as text with a decimal comma and no padding: 1234.5 becomes "1234,5", and
    // 10 stays "10".
    EXPECT_EQ(d.at(QStringLiteral("R1S030")), QStringLiteral("1234,5"));
    EXPECT_EQ(d.at(QStringLiteral("S030")), QStringLiteral("10"));
    EXPECT_EQ(d.at(QStringLiteral("YEAR")), QStringLiteral("2024"));
    EXPECT_EQ(d.at(QStringLiteral("DEFLT")), QStringLiteral("*"));
    EXPECT_EQ(activeYearID(), book);
    EXPECT_EQ(p.dm->getActiveYearName(), QStringLiteral("Книга 2024"));

    int orgCard = 0;
    const auto orgName = [&] { return askOrgName(*p.dm, p.dialogs, [&] { ++orgCard; }); };
    // A missing organisation works like a missing book: the callback runs once and the name is
    // empty.
    EXPECT_EQ(orgName(), QString());
    EXPECT_EQ(orgCard, 1);
    EXPECT_EQ(p.dm->getOrgINN(), QString());
    p.addOrg(QStringLiteral("ip"), QStringLiteral("Петров П.П."), QStringLiteral("771234567890"));
    // Type ip puts "ИП " before the stored name; type ul, set further down, gives the name as
    // stored.
    EXPECT_EQ(orgName(), QStringLiteral("ИП Петров П.П."));
    EXPECT_EQ(p.dm->getOrgINN(), QStringLiteral("771234567890"));
    p.exec(QStringLiteral("UPDATE S_ORG SET TYPE='ul', NAME='ООО \"Ромашка\"'"));
    EXPECT_EQ(orgName(), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(p.dm->getDbToDict(QStringLiteral("S_ORG")).at(QStringLiteral("TYPE")), QStringLiteral("ul"));
}

TEST(DataModule, ExistenceChecksAndClientByInn) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    p.addKniga(book, 1, QStringLiteral("+"), QStringLiteral("2024-01-10"), QStringLiteral("1500"),
               QStringLiteral("O'Brien"), {}, {}, QStringLiteral("12"));
    // The apostrophe has to reach the comparison as part of the value. In the next check the
    // quotes and the OR are likewise only text, which matches no client.
    EXPECT_TRUE(
        p.dm->ifExistCheck(QStringLiteral("KNIGA"), QStringLiteral("CLIENT"), QStringLiteral("O'Brien")));
    EXPECT_FALSE(p.dm->ifExistCheck(QStringLiteral("KNIGA"), QStringLiteral("CLIENT"),
                                    QStringLiteral("x' OR '1'='1")));
    // The stored record has document number 12, yet an empty number finds it: an empty number is
    // not compared. "1500.00" matches the stored 1500, so the amount is compared as a number, not
    // as text.
    EXPECT_TRUE(p.dm->ifKnigaExistCheck(QStringLiteral("2024-01-10"), QString(), QStringLiteral("1500.00"),
                                        QStringLiteral("O'Brien"), QStringLiteral("+")));
    EXPECT_TRUE(p.dm->ifKnigaExistCheck(QStringLiteral("2024-01-10"), QStringLiteral("12"),
                                        QStringLiteral("1500"), QStringLiteral("O'Brien"),
                                        QStringLiteral("+")));
    // Once a number is given, it has to match.
    EXPECT_FALSE(p.dm->ifKnigaExistCheck(QStringLiteral("2024-01-10"), QStringLiteral("13"),
                                         QStringLiteral("1500"), QStringLiteral("O'Brien"),
                                         QStringLiteral("+")));
    EXPECT_FALSE(p.dm->ifKnigaExistCheck(QStringLiteral("2024-01-10"), QString(), QStringLiteral("1500"),
                                         QStringLiteral("O'Brien"), QStringLiteral("-")));
    p.exec(QStringLiteral("INSERT INTO S_CLIENT(NIK, NAME, INN) VALUES('Альфа', 'ООО Альфа', '7701')"));
    // The flag picks what is returned for the found client: false gives NIK, true gives NAME.
    EXPECT_EQ(p.dm->getClientByINN(QStringLiteral("7701"), false), QStringLiteral("Альфа"));
    EXPECT_EQ(p.dm->getClientByINN(QStringLiteral("7701"), true), QStringLiteral("ООО Альфа"));
    EXPECT_EQ(p.dm->getClientByINN(QStringLiteral("'"), false), QString());
    EXPECT_TRUE(p.dialogs.messages.isEmpty()) << p.dialogs.messages.join(QLatin1Char('|')).toStdString();
}

TEST(DataModule, RuLowerAndNamedParameters) {
    TestProgram p;
    // SQLite's built-in lower() folds only ASCII letters by default, so Cyrillic needs this
    // function. NULL comes back as an empty text, not as NULL, and a number comes back as its
    // text.
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT ru_lower('ЁЛКА Тест ABC')")), QStringLiteral("ёлка тест abc"));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT ru_lower(NULL) IS NULL")), QStringLiteral("0"));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT ru_lower(NULL)")), QString());
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT ru_lower(12.5)")), QStringLiteral("12.5"));
    Query& q = p.dm->FDQ;
    // The query is shared, so its old text is cleared before the new one is added.
    q.clear();
    q.add(QStringLiteral("SELECT :fA || :fB AS x"));
    // Parameters are bound as values, so the quote and semicolon come back unchanged, with the 5
    // joined on as text. The column is named x and read as X: field names ignore case.
    q.setParam(QStringLiteral("fA"), QStringLiteral("a'; DROP TABLE KNIGA; --"));
    q.setParam(QStringLiteral("fB"), 5);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(QStringLiteral("X")).asString(), QStringLiteral("a'; DROP TABLE KNIGA; --5"));
}

TEST(DataModule, NotConnectedGivesNeutralResults) {
    TestProgram p;
    p.dm->disconnect();
    EXPECT_EQ(askActiveYearID(*p.dm, p.dialogs, {}), 0);
    EXPECT_EQ(p.dm->getActiveYearName(), QString());
    EXPECT_EQ(askOrgName(*p.dm, p.dialogs, {}), QString());
    EXPECT_FALSE(p.dm->ifExistCheck(QStringLiteral("KNIGA"), QStringLiteral("CLIENT"), QStringLiteral("x")));
    // The lookups so far must stay silent. The asset total and the dictionary below still return
    // neutral values, but leave two messages between them.
    EXPECT_TRUE(p.dialogs.messages.isEmpty());
    EXPECT_EQ(p.dm->getDbAktivItogKVA(1), Money());
    EXPECT_TRUE(p.dm->getDbToDict(QStringLiteral("S_ORG")).empty());
    EXPECT_EQ(p.dialogs.messages, (QStringList{"База данных не доступна", "База данных не доступна"}));
}

// The books read amounts in place; each stored kind must come out as the shared query's value reads it.
TEST(SteppedStatement, AmountsOfEveryStoredKind) {
    TestProgram p;
    const struct {
        const char* stored;
        // Each text is an SQL expression placed after SELECT, so SQLite decides the stored kind.
        // 0.1 + 0.2 is a real slightly above 0.3 and must still give 3000 units; -7.00005 is
        // -70000.5 units and rounds away from zero to -70001. Text may carry a decimal comma or
        // outer spaces, and both NULL and text that is no number count as 0.
        qint64 units;
    } cases[] = {{"12", 120000},       {"33.3333", 333333}, {"0.1 + 0.2", 3000},
                 {"-7.00005", -70001}, {"'12,5'", 125000},  {"' 4.25 '", 42500},
                 {"'абв'", 0},         {"NULL", 0},         {"999999999.99", 9999999999900}};
    for (const auto& c : cases) {
        SteppedStatement st(p.dm->FDConn, QStringLiteral("SELECT ") + QString::fromUtf8(c.stored));
        ASSERT_TRUE(st.step());
        // Field works from the address of v, so the value is kept in a local of its own.
        const DbValue v = st.value(0);
        EXPECT_EQ(st.money(0), Money::fromUnits(c.units)) << c.stored;
        EXPECT_EQ(st.money(0), Field(&v).asMoney()) << c.stored;
    }
    // 1e300 does not fit the 64-bit count of units; it has to throw, not wrap around or be cut to
    // a limit.
    SteppedStatement huge(p.dm->FDConn, QStringLiteral("SELECT 1e300"));
    ASSERT_TRUE(huge.step());
    EXPECT_THROW(huge.money(0), MoneyOverflow);
}

// The tax figures add the amounts as the book prints them, each rounded to ten-thousandths before it
// is added: three records of 0.00005 are three units, where one rounding of their sum would give two.
TEST(DataModule, TaxFiguresAddEachRecordRounded) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    const int other = p.addBook(2023, false);
    // Left out of every figure are the record with UCHET 0, the one in quarter 0, the one whose
    // type is neither plus nor minus, and the one in the other book.
    p.exec(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM, UCHET) VALUES"
                          "(%1, 1, '+', '2024-01-10', 0.00005, 1), (%1, 1, '+', '2024-01-11', 0.00005, 1),"
                          "(%1, 1, '+', '2024-01-12', 0.00005, 1), (%1, 1, '+', '2024-01-13', 0.1, 1),"
                          "(%1, 1, '+', '2024-01-14', 0.2, 1), (%1, 1, '+', '2024-01-15', '12,5', 1),"
                          "(%1, 1, '+', '2024-01-16', 7, 1), (%1, 1, '-', '2024-02-01', 1.00005, 1),"
                          "(%1, 1, '-', '2024-02-02', 0.33335, 1), (%1, 2, '+', '2024-04-01', -0.00005, 1),"
                          "(%1, 2, '+', '2024-04-02', 1234567.89015, 1), (%1, 1, '+', '2024-01-17', 5, 0),"
                          "(%1, 0, '+', '2024-01-18', 100, 1), (%1, 1, '?', '2024-01-19', 11, 1),"
                          "(%2, 1, '+', '2023-01-20', 9, 1)")
               .arg(book)
               .arg(other));
    const TaxBookFigures f = p.dm->taxBookFigures();
    // Quarter 1 is 3 × 1 + 1000 + 2000 + 125000 + 70000 = 198003 units. In quarter 2, -0.00005
    // rounds to -1 and 1234567.89015 to 12345678902, which leaves 12345678901.
    EXPECT_EQ(f.income, (std::array<Money, 4>{Money::fromUnits(198003), Money::fromUnits(12345678901),
                                              Money(), Money()}));
    // 1.00005 rounds to 10001 units and 0.33335 to 3334, together 13335.
    EXPECT_EQ(f.expenses, (std::array<Money, 4>{Money::fromUnits(13335), Money(), Money(), Money()}));
}

TEST(CardSaves, AnUpdateWritesOnlyTheColumnsChangedSinceLoading) {
    TestProgram p;
    const int book = p.addBook(2024, true);
    DohodValues loaded;
    loaded.yearId = book;
    loaded.kv = 1;
    loaded.income = true;
    loaded.client = QStringLiteral("Клиент");
    loaded.date = QDate(2024, 1, 10);
    loaded.summ = Money::fromUnits(1000000);
    loaded.osnov = QStringLiteral("основание");
    // ID 0 means a new record; the call returns the ID it was given.
    const int id = p.dm->saveDohod(0, loaded);
    EXPECT_EQ(QString::number(id), p.scalar(QStringLiteral("SELECT max(ID) FROM KNIGA")));
    // quote() turns a NULL client into the word NULL. Without it, joining with || would make the
    // whole line NULL and hide the other columns.
    const QString row =
        QStringLiteral("SELECT quote(CLIENT)||'|'||OSNOV||'|'||printf('%.2f', SUMM)||'|'||TYPE "
                       "FROM KNIGA WHERE ID=") +
        QString::number(id);
    EXPECT_EQ(p.scalar(row), QStringLiteral("'Клиент'|основание|100.00|+"));

    // The row changes underneath the card, which then changes only the amount.
    p.exec(QStringLiteral("UPDATE KNIGA SET OSNOV='другое', CLIENT=NULL"));
    DohodValues edited = loaded;
    edited.summ = Money::fromUnits(2500000);
    EXPECT_EQ(p.dm->saveDohod(id, edited, loaded), id);
    // The card still holds the old client and OSNOV, but they equal the loaded values, so the row
    // keeps what was written underneath and only the amount changes.
    EXPECT_EQ(p.scalar(row), QStringLiteral("NULL|другое|250.00|+"));
    // Nothing changed since loading writes nothing.
    EXPECT_EQ(p.dm->saveDohod(id, edited, edited), id);
    EXPECT_EQ(p.scalar(row), QStringLiteral("NULL|другое|250.00|+"));
    // Without the loaded values every column is written.
    p.dm->saveDohod(id, edited);
    // The card's client and OSNOV now overwrite what the row had gained in between.
    EXPECT_EQ(p.scalar(row), QStringLiteral("'Клиент'|основание|250.00|+"));
    EXPECT_EQ(p.scalar(QStringLiteral("SELECT count(*) FROM KNIGA")), QStringLiteral("1"));
}

// A full disk is said in Russian, naming the folder, instead of SQLite's "database or disk is full". The
// file is kept from growing past its pages as a full disk would.
TEST(DataModule, AFullDiskIsSaidInRussianNamingTheFolder) {
    TestProgram p;
    const int pages = p.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    // With the limit set to the present page count the file cannot grow, and the name of 100000
    // characters below needs many new pages, so SQLite reports the database as full.
    p.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    try {
        p.exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR) VALUES(printf('%.*c', 100000, 'x'), 2024)"));
        ADD_FAILURE() << "written past the limit";
    } catch (const DbError& e) {
        // The message names the folder of the database file, not the file itself, with the
        // platform's own separators.
        EXPECT_EQ(e.text(), QStringLiteral("На диске нет места: не удалось записать файл базы данных в папку "
                                           "%1.\r\nОсвободите место на этом диске и повторите.")
                                .arg(QDir::toNativeSeparators(QFileInfo(p.dbPath()).absolutePath())));
    }
}
