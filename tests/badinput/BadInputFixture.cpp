/*
 * Sets up a running program for the bad input tests and gives them the means to feed it text and
 * inspect the outcome. SetUp() fills a temporary folder with templates, a database, a book and an
 * organisation, then shows the main window. Tests enter text through real key events or the
 * clipboard, then compare grid columns, file bytes or the table list with what they expect.
 */
#include "BadInputFixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include "RegisterModel.h"
#include "StringGridModel.h"
#include "TfMain.h"

namespace {

// A spin box is edited through a line edit inside it, so that child gets the keys; other widgets
// are returned as they are.
QWidget* editOf(QWidget* w) {
    if (qobject_cast<QAbstractSpinBox*>(w))
        if (auto* le = w->findChild<QLineEdit*>()) return le;
    return w;
}

} // namespace

const QStringList& sqlLookingTexts() {
    static const QStringList texts = {"'; DROP TABLE KNIGA; --", "O'Brien", "%", "_", "\""};
    return texts;
}

void BadInputTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    const AppContext ctx = context();
    QDir().mkpath(ctx.folder.templates());
    for (const char* name : {"kudir2024usn.bhtmp", "kudir2024esn.bhtmp", "kudir2024psn.bhtmp"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(BUKHTON_TEMPLATES_DIR "/") + name, ctx.folder.templates() + name));

    startProgram();
    createDb();
    // The book and the organisation are stored before the first show, because the start-up asks
    // for whichever is missing.
    bookId = addBook(2024, true);
    exec("INSERT INTO S_ORG(TYPE, NAME, INN) VALUES('ip', 'Иванов Иван Иванович', '500100732259')");
    // The first show runs the start-up: it opens the file again and reads the active book.
    showMainWindow();
    ASSERT_TRUE(dm().connected());
    ASSERT_EQ(main().idYEAR(), bookId);
    // Drops whatever the start-up reported, so a test sees only the messages it causes itself.
    dialogs.reset();
}

TfMain& BadInputTest::main() {
    return *program->fMain;
}

void BadInputTest::expectTablesIntact() {
    // The inner query sorts the names before they are joined, and SQLite's own tables are left
    // out. A table added to the schema must be added to this list too.
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                     "WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name)"),
              "KNIGA,KNIGA_BANK,NALOG,OPS,OSNMA,S_CLIENT,S_OPER,S_ORG,S_OSNOV,S_YEAR,TORG");
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

QString BadInputTest::filesDir() const {
    return program->ctx.folder.files();
}

QString BadInputTest::templatePath(const QString& name) const {
    return program->ctx.folder.templates() + name;
}

void BadInputTest::typeInto(QWidget* w, const QString& text) {
    QWidget* target = editOf(w);
    target->setFocus();
    QTest::keySequence(target, QKeySequence::SelectAll);
    // With no keys to type, the selected text would stay, so it is deleted explicitly.
    if (text.isEmpty()) QTest::keyClick(target, Qt::Key_Delete);
    keyText(target, text);
    // Leaving the field makes it finish editing, as it does for a user who moves on.
    QTest::keyClick(target, Qt::Key_Tab);
}

void BadInputTest::pasteInto(QWidget* w, const QString& text) {
    QWidget* target = editOf(w);
    target->setFocus();
    QApplication::clipboard()->setText(text);
    QTest::keySequence(target, QKeySequence::SelectAll);
    QTest::keySequence(target, QKeySequence::Paste);
    QTest::keyClick(target, Qt::Key_Tab);
}

QStringList BadInputTest::recordColumn(const QAbstractItemModel& m, int col) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        if (!m.index(r, 0).data().toString().isEmpty()) out << m.index(r, col).data().toString();
    return out;
}

// An unreadable file gives a marker text instead of empty bytes, so it cannot pass for an empty
// file in a comparison.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot read>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Opening with WriteOnly empties an existing file. A failed ASSERT here leaves only this
    // function; the calling test goes on, marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}
