#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include "DbError.h"

void RecordingDialogs::showMessage(const QString& text) {
    messages << text;
    // The text is recorded before the callback, so the callback already finds it in the list.
    if (onShow) onShow(text);
}

bool RecordingDialogs::confirm(const QString& text) {
    questions << text;
    if (onShow) onShow(text);
    // Prepared answers are used up first to last; after that every question gets defaultAnswer.
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

bool RecordingDialogs::offer(const QString& text, const QString& action) {
    offers << text + QLatin1Char('|') + action;
    if (onShow) onShow(text);
    return takeOffer;
}

Dialogs::Answer RecordingDialogs::ask(const QString& text) {
    // confirm() records the question and calls onShow itself, so this path returns before doing
    // either a second time.
    if (choices.isEmpty()) return confirm(text) ? Answer::Yes : Answer::No;
    questions << text;
    if (onShow) onShow(text);
    return choices.takeFirst();
}

bool RecordingShell::open(const QString& target, QString* error) {
    opened << target;
    if (!succeed && error) *error = QStringLiteral("refused");
    return succeed;
}

TestProgram::TestProgram() {
    ctx.folder = ProgramFolder(dir.path());
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    QDir().mkpath(ctx.folder.files());
    // The database object keeps to the dialogs member, which is declared before it and so is
    // destroyed after it.
    dm = std::make_unique<TDM>(dialogs);
    dm->createDB(ctx.folder.db(), QStringLiteral("bukhton.db"));
    dm->connect(dbPath());
    dm->CreateFunc();
}

void TestProgram::exec(const QString& sql) {
    dm->execute(Statement(sql));
}

QString TestProgram::scalar(const QString& sql) {
    // Reads the row without testing for one, so the query has to return a row; an aggregate such
    // as max(ID) does even on an empty table.
    return dm->select(Statement(sql))->field(0).asString();
}

int TestProgram::addBook(int year, bool active, const QString& name) {
    exec(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DATE, DEFLT) VALUES(%1, %2, '01.01.%2', %3)")
             .arg(sqlQuote(name))
             .arg(year)
             .arg(active ? QStringLiteral("'*'") : QStringLiteral("NULL")));
    return scalar(QStringLiteral("SELECT max(ID) FROM S_YEAR")).toInt();
}

void TestProgram::addOrg(const QString& type, const QString& name, const QString& inn, const QString& kpp,
                         const QString& bank) {
    exec(QStringLiteral("INSERT INTO S_ORG(TYPE, NAME, INN, KPP, BANK) VALUES(%1, %2, %3, %4, %5)")
             .arg(sqlQuote(type), sqlQuote(name), sqlQuote(inn), sqlQuote(kpp), sqlQuote(bank)));
}

int TestProgram::addKniga(int yearId, int kv, const QString& type, const QString& date, const QString& summ,
                          const QString& client, const QString& oper, const QString& osnov,
                          const QString& docNum, int uchet) {
    // The amount goes in unquoted and must be a valid SQL number, such as 1500.50 with a point.
    // The seven texts fill %3 to %9 in one call, which leaves %10 for uchet.
    exec(QStringLiteral(
             "INSERT INTO KNIGA(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET) "
             "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(yearId)
             .arg(kv)
             .arg(sqlQuote(type), sqlQuote(client), sqlQuote(oper), sqlQuote(date), sqlQuote(docNum), summ,
                  sqlQuote(osnov))
             .arg(uchet));
    return scalar(QStringLiteral("SELECT max(ID) FROM KNIGA")).toInt();
}

QString fixturePath(const QString& name) {
    return QStringLiteral(BUKHTON_FIXTURES_DIR "/") + name;
}

QStringList workbookCells(const QString& path) {
    // Text is written as it is and other values through repr, so a number 1500 in B2 ends in
    // "!B2=1500". json.dumps escapes letters outside ASCII, which keeps the output independent of
    // the console's encoding.
    static const char* script = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None and c.value != "":
                out.append("%s!%s=%s" % (ws.title, c.coordinate, c.value if isinstance(c.value, str) else repr(c.value)))
sys.stdout.write(json.dumps(out))
)";
    QProcess py;
    py.start(QStringLiteral(BUKHTON_PYTHON), {"-c", script, path});
    // Covers a Python that did not start, one that ran past two minutes and a script that failed;
    // each fails the test and returns an empty list.
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << py.readAllStandardError().toStdString();
        return {};
    }
    QStringList out;
    for (const QJsonValue v : QJsonDocument::fromJson(py.readAllStandardOutput()).array())
        out << v.toString();
    return out;
}
