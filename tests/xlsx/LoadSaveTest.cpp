// Templates from other writers, broken inputs, and saving that never leaves a half-written book.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "DbError.h"
#include "Workbook.h"
#include "XlsxTestTools.h"

using namespace xlsx;

namespace {

// Writes small packages with Python's zipfile: part name -> text, "-" leaves a part out.
const char* kPackage = R"PY(
import json, sys, zipfile
parts = json.loads(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, text in parts.items():
        z.writestr(name, text)
)PY";

const char* kTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";
const char* kRootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="a" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/book.xml"/></Relationships>)";
// A workbook and sheet written with the prefix "x" for the main namespace and "rel" for
// relationships, no styles, shared strings or theme, rows and cells partly without numbers.
const char* kBook = R"(<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    R"(<x:sheets><x:sheet name="Данные" sheetId="7" rel:id="S"/></x:sheets></x:workbook>)";
const char* kBookRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="S" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/data.xml"/></Relationships>)";
const char* kSheet =
    R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<x:cols><x:col min="2" max="4" width="20" customWidth="1"/></x:cols><x:sheetData>)"
    R"(<x:row><x:c t="inlineStr"><x:is><x:t>первый</x:t></x:is></x:c><x:c><x:v>2.5</x:v></x:c></x:row>)"
    R"(<x:row r="3"><x:c r="B3" t="str"><x:f>"a"&amp;"b"</x:f><x:v>ab</x:v></x:c>)"
    R"(<x:c t="b"><x:v>1</x:v></x:c><x:c t="e"><x:v>#DIV/0!</x:v></x:c>)"
    R"(<x:c t="inlineStr"><x:is><x:r><x:t>жир</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>ный</x:t></x:r></x:is></x:c></x:row>)"
    R"(<x:row><x:c><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>)";

QString writePackage(const QTemporaryDir& dir, const QString& name, const QJsonObject& parts) {
    const QString path = dir.filePath(name);
    runPython(kPackage, {path, QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact))});
    return path;
}

// A copy of the package `from` with one more part of `mib` MiB of spaces.
QString withPadding(const QTemporaryDir& dir, const QString& from, int mib) {
    const QString path = dir.filePath(QStringLiteral("padded-%1.bhtmp").arg(mib));
    runPython(QStringLiteral(R"PY(
import sys, zipfile
src, dst, mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as b:
    for info in a.infolist():
        b.writestr(info, a.read(info))
    b.writestr("xl/media/padding.xml", b" " * (mib << 20))
)PY"),
              {from, path, QString::number(mib)});
    return path;
}

// The package `from` with its sheet replaced by one of `rows` empty rows, their tags with a prefix and
// without.
QString withRows(const QTemporaryDir& dir, const QString& from, int rows) {
    const QString path = dir.filePath(QStringLiteral("rows-%1.bhtmp").arg(rows));
    runPython(QStringLiteral(R"PY(
import sys, zipfile
src, dst, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
body = "".join("<x:row/>" if r % 2 else '<row xmlns="%s"></row>' % ns for r in range(rows))
sheet = '<x:worksheet xmlns:x="%s"><x:sheetData>%s</x:sheetData></x:worksheet>' % (ns, body)
with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as b:
    for info in a.infolist():
        b.writestr(info, sheet if info.filename == "xl/sheets/data.xml" else a.read(info))
)PY"),
              {from, path, QString::number(rows)});
    return path;
}

// The package `from` with a hostile part: "nested", a sheet of elements nested millions deep; "flat", a
// sheet row of millions of empty cells; "strings", three million shared strings. Each packs into
// kilobytes and stays under the unpacked size a part may have.
QString hostile(const QTemporaryDir& dir, const QString& from, const QString& kind) {
    const QString path = dir.filePath(kind + QStringLiteral(".bhtmp"));
    runPython(QStringLiteral(R"PY(
import sys, zipfile
src, dst, kind = sys.argv[1], sys.argv[2], sys.argv[3]
ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
head = '<x:worksheet xmlns:x="%s"><x:sheetData><x:row r="1">' % ns
tail = '</x:row></x:sheetData></x:worksheet>'
parts = {}
if kind == "nested":
    n = 6 * 1000 * 1000
    parts["xl/sheets/data.xml"] = head + '<x:c t="inlineStr"><x:is>' + "<a>" * n + "</a>" * n + "</x:is></x:c>" + tail
elif kind == "flat":
    parts["xl/sheets/data.xml"] = head + "<x:c/>" * (7 * 1000 * 1000) + tail
else:
    parts["xl/strings.xml"] = '<sst xmlns="%s">' % ns + "<si><t/></si>" * (3 * 1000 * 1000) + "</sst>"
    parts["xl/_rels/book.xml.rels"] = (
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="S" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/data.xml"/>'
        '<Relationship Id="T" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>'
        '</Relationships>')
with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as b:
    for info in a.infolist():
        b.writestr(info.filename, parts.pop(info.filename, None) or a.read(info))
    for name, text in parts.items():
        b.writestr(name, text)
)PY"),
              {from, path, kind});
    return path;
}

// Loads `path` in a child process whose address space may grow by `limitMiB` at most; the text of the
// error it ends with ("" when it loaded) and whether it ended normally.
std::pair<QString, bool> loadWithin(const QString& path, long limitMiB) {
    const auto [text, ended] = inChildProcess([&] {
        QFile status(QStringLiteral("/proc/self/status"));
        long vmKiB = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmSize:")) vmKiB = line.mid(7).trimmed().split(' ').value(0).toLong();
        const rlim_t limit = rlim_t(vmKiB + limitMiB * 1024) * 1024;
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        try {
            Workbook::load(path);
        } catch (const std::exception& e) {
            return errorText(e).toUtf8();
        }
        return QByteArray();
    });
    return {QString::fromUtf8(text), ended};
}

QJsonObject goodParts() {
    return {{"[Content_Types].xml", kTypes},
            {"_rels/.rels", kRootRels},
            {"xl/book.xml", kBook},
            {"xl/_rels/book.xml.rels", kBookRels},
            {"xl/sheets/data.xml", kSheet}};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Load, aPackageInAnotherDialectReadsAndCopies) {
    QTemporaryDir dir;
    const QString path = writePackage(dir, "dialect.dat", goodParts());
    Workbook tpl = Workbook::load(path);
    ASSERT_EQ(tpl.sheetCount(), 1);
    Sheet s = tpl.sheet(0);
    EXPECT_EQ(s.title(), "Данные");
    EXPECT_EQ(s.text("A1"), "первый");
    EXPECT_EQ(s.number(1, 1), 2.5);
    EXPECT_EQ(s.text("B3"), "ab");
    EXPECT_EQ(s.text("C3"), "1");
    EXPECT_EQ(s.text("D3"), "#DIV/0!");
    EXPECT_EQ(s.text("E3"), "жирный");
    EXPECT_EQ(s.number(0, 4), 7); // a row without a number follows the previous one
    EXPECT_DOUBLE_EQ(s.colWidthMm(3), 20 * 7 * 25.4 / 96);

    Workbook out;
    out.copyStylesFrom(tpl);
    Sheet copy = out.appendSheetCopy(tpl, 0, "Копия");
    copy.setColWidthMm(2, 30); // splits B:D, keeping B and D as they were
    copy.setText("A5", "новая");
    const QString outPath = dir.filePath("out.xlsx");
    out.save(outPath);
    EXPECT_EQ(auditPackage(outPath), QStringList());
    const QJsonObject r = pythonJson(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cd = ws.column_dimensions
print(json.dumps({"title": ws.title, "A1": ws["A1"].value, "B1": ws["B1"].value, "B3": ws["B3"].value,
                  "C3": ws["C3"].value, "D3": ws["D3"].value, "E3": ws["E3"].value, "A4": ws["A4"].value,
                  "A5": ws["A5"].value, "wB": cd["B"].width, "wC": cd["C"].width, "wD": cd["D"].width}))
)PY",
                                     {outPath});
    EXPECT_EQ(r["title"].toString(), "Копия");
    EXPECT_EQ(r["A1"].toString(), "первый");
    EXPECT_EQ(r["B1"].toDouble(), 2.5);
    EXPECT_EQ(r["B3"].toString(), "=\"a\"&\"b\"");
    EXPECT_EQ(r["C3"].toBool(), true);
    EXPECT_EQ(r["D3"].toString(), "#DIV/0!");
    EXPECT_EQ(r["A4"].toInt(), 7);
    EXPECT_EQ(r["A5"].toString(), "новая");
    EXPECT_EQ(r["wB"].toDouble(), 20);
    EXPECT_NEAR(r["wC"].toDouble(), 30 / 25.4 * 96 / 7, 0.02);
    EXPECT_EQ(r["wD"].toDouble(), 20);
}

TEST(Load, brokenInputsGiveAnErrorNamingTheFile) {
    QTemporaryDir dir;
    const QString good = writePackage(dir, "good.bhtmp", goodParts());
    const QByteArray goodBytes = readAll(good);
    auto without = [](const char* part) {
        QJsonObject p = goodParts();
        p.remove(part);
        return p;
    };
    auto with = [](const char* part, const char* text) {
        QJsonObject p = goodParts();
        p[part] = text;
        return p;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason; // a word of the expected text
    } cases[] = {
        {"empty.bhtmp", QByteArray(), "XLSX"},
        {"text.bhtmp", "Это не книга", "XLSX"},
        {"cut.bhtmp", goodBytes.left(goodBytes.size() / 2), "XLSX"},
        {"noWorkbook.bhtmp", readAll(writePackage(dir, "p1", without("xl/book.xml"))), "xl/book.xml"},
        {"noSheet.bhtmp", readAll(writePackage(dir, "p2", without("xl/sheets/data.xml"))),
         "xl/sheets/data.xml"},
        {"noTypes.bhtmp", readAll(writePackage(dir, "p3", without("[Content_Types].xml"))),
         "[Content_Types].xml"},
        {"noRels.bhtmp", readAll(writePackage(dir, "p4", without("xl/_rels/book.xml.rels"))),
         "book.xml.rels"},
        {"badBook.bhtmp", readAll(writePackage(dir, "p5", with("xl/book.xml", "<x:workbook><x:sheets>"))),
         "xl/book.xml"},
        {"badSheet.bhtmp",
         readAll(writePackage(dir, "p6", with("xl/sheets/data.xml", "<worksheet><sheetData><row>"))),
         "xl/sheets/data.xml"},
        {"badRels.bhtmp", readAll(writePackage(dir, "p7", with("_rels/.rels", "<Relationships/>"))),
         "ссылки"},
        // 51 MiB of spaces pack into a few kilobytes: refused by its unpacked size, before it is read.
        {"huge.bhtmp", readAll(withPadding(dir, good, 51)), "больше 50 МБ"},
        // Refused by its count of rows, before the sheet's tree is built.
        {"rows.bhtmp", readAll(withRows(dir, good, kMaxTemplateRows + 1)), "больше 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        try {
            Workbook::load(path);
            ADD_FAILURE() << "loaded";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.reason)) << e.text().toStdString();
        }
    }
    EXPECT_NO_THROW(Workbook::load(withRows(dir, good, kMaxTemplateRows)));
    try {
        Workbook::load(dir.filePath("missing.bhtmp"));
        ADD_FAILURE() << "loaded a missing file";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.text().contains(dir.filePath("missing.bhtmp"))) << e.text().toStdString();
    }
}

// Parts that unpack into millions of elements are refused on a count of their text, before any tree is
// built: each loads in a process that may not grow by more than 300 MiB (parsed whole they took
// gigabytes), and ends with the template message naming what is too much.
TEST(Load, hostileTemplatesAreRefusedWithinAMemoryLimit) {
    QTemporaryDir dir;
    const QString good = writePackage(dir, "good.bhtmp", goodParts());
    const struct {
        const char* kind;
        const char* reason;
    } cases[] = {
        {"nested", "в части xl/sheets/data.xml элементы вложены глубже"},
        {"flat", "в части xl/sheets/data.xml больше"},
        {"strings", "в части xl/strings.xml больше"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString path = hostile(dir, good, QString::fromUtf8(c.kind));
        ASSERT_LT(QFileInfo(path).size(), 1 << 20);
        const auto [text, ended] = loadWithin(path, 300);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(text.startsWith(
            QStringLiteral("Файл \"%1\" не является книгой XLSX: ").arg(QDir::toNativeSeparators(path))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
    }
    // The limit leaves room for a template: the good one loads under it.
    EXPECT_EQ(loadWithin(good, 300), std::make_pair(QString(), true));
}

// A new workbook holds tax records: its owner alone may read it, whatever the umask; a workbook saved
// over keeps the permissions its owner gave it.
TEST(Save, aNewWorkbookIsReadableByItsOwnerAlone) {
    QTemporaryDir dir;
    Workbook wb;
    wb.appendSheet("Лист").setText("A1", "доход");
    const QString path = dir.filePath("kudir.xlsx");
    auto mode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        return st.st_mode & 0777;
    };
    const mode_t oldMask = umask(022);
    wb.save(path);
    EXPECT_EQ(mode(), 0600u);
    chmod(QFile::encodeName(path).constData(), 0640);
    wb.save(path);
    umask(oldMask);
    EXPECT_EQ(mode(), 0640u);
}

TEST(Save, aFailedSaveLeavesThePreviousFileAsItWas) {
    QTemporaryDir dir;
    Workbook wb;
    wb.appendSheet("Лист").setText("A1", "новое");
    const QByteArray old = "previous book";
    auto writeOld = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    };
    auto expectFailure = [&](const QString& path) {
        try {
            wb.save(path);
            ADD_FAILURE() << "saved " << path.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(": ")) << e.text().toStdString(); // with the system's reason
        }
    };

    // The temporary file beside the target cannot be made: its name would be too long.
    const QString longName = dir.filePath(QString(250, u'k') + ".xlsx");
    writeOld(longName);
    expectFailure(longName);
    EXPECT_EQ(readAll(longName), old);

    // The target is a folder, which cannot be replaced by a file.
    const QString folder = dir.filePath("kudir.xlsx");
    QDir().mkpath(folder + "/inside");
    expectFailure(folder);
    EXPECT_TRUE(QFileInfo(folder + "/inside").isDir());

    if (geteuid() != 0) { // root writes into read-only folders
        const QString ro = dir.filePath("ro");
        QDir().mkpath(ro);
        writeOld(ro + "/docs.xlsx");
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        expectFailure(ro + "/docs.xlsx");
        EXPECT_EQ(readAll(ro + "/docs.xlsx"), old);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A book with no sheets is no book.
    EXPECT_THROW(Workbook().save(dir.filePath("empty.xlsx")), AppError);
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.xlsx")));

    // A good save replaces the previous file, and a second run replaces the first.
    const QString target = dir.filePath("docs.xlsx");
    writeOld(target);
    wb.save(target);
    EXPECT_EQ(Workbook::load(target).sheet(0).text("A1"), "новое");
    wb.sheet(0).setText("A1", "второй запуск");
    wb.save(target);
    EXPECT_EQ(Workbook::load(target).sheet(0).text("A1"), "второй запуск");
    EXPECT_EQ(QDir(dir.path()).entryList({"docs.xlsx*"}, QDir::Files), QStringList({"docs.xlsx"}));
}

TEST(TemplateCopy, copyingWithoutTheTemplatesStylesIsRefused) {
    QTemporaryDir dir;
    Workbook tpl = Workbook::load(writePackage(dir, "t.bhtmp", goodParts()));
    Workbook out;
    EXPECT_THROW(out.appendSheetCopy(tpl, 0, "x"), AppError);
    out.copyStylesFrom(tpl);
    EXPECT_THROW(out.appendSheetCopy(tpl, 1, "x"), AppError);
    EXPECT_EQ(out.sheetCount(), 0);
}

// A book made from a template is dated by its making, not by the template's own core properties;
// a workbook made from nothing gets core properties too.
TEST(Save, coreTimesAreThoseOfTheRun) {
    QTemporaryDir dir;
    const QString tmplPath = dir.filePath("old.xlsx");
    runPython(R"PY(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
wb.active["A1"] = "x"
wb.properties.created = datetime.datetime(2001, 2, 3, 4, 5, 6)
wb.properties.creator = "Кто-то"
wb.save(sys.argv[1])
)PY",
              {tmplPath});
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const xlsx::Workbook tmpl = xlsx::Workbook::load(tmplPath);
    xlsx::Workbook fromTemplate;
    fromTemplate.copyStylesFrom(tmpl);
    fromTemplate.appendSheetCopy(tmpl, 0, "Лист");
    fromTemplate.save(dir.filePath("book.xlsx"));
    xlsx::Workbook fromNothing;
    fromNothing.appendSheet("Лист");
    fromNothing.save(dir.filePath("list.xlsx"));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    for (const char* name : {"book.xlsx", "list.xlsx"}) {
        const QJsonObject p = pythonJson(R"PY(
import sys, json, openpyxl
props = openpyxl.load_workbook(sys.argv[1]).properties
print(json.dumps({"created": props.created.isoformat(), "modified": props.modified.isoformat()}))
)PY",
                                         {dir.filePath(name)});
        for (const char* key : {"created", "modified"}) {
            QDateTime t = QDateTime::fromString(p.value(key).toString(), Qt::ISODate);
            t.setTimeZone(QTimeZone::utc());
            EXPECT_TRUE(t >= before && t <= after)
                << name << " " << key << " " << p.value(key).toString().toStdString();
        }
        EXPECT_TRUE(auditPackage(dir.filePath(name)).isEmpty()) << name;
    }
}
