#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BookBlocks.h"
#include "ReportTestSupport.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Routine {
    const char* tag;
    const char* templateName;
    std::function<void(ReportEnv&)> run;
};

const std::vector<Routine> kBooks = {
    {"CreateKudirUsn", "kudir2024usn.bhtmp", [](ReportEnv& e) { CreateKudirUsn(e, true); }},
    {"CreateKudirEsn", "kudir2024esn.bhtmp", [](ReportEnv& e) { CreateKudirEsn(e); }},
    {"CreateKudirPsn", "kudir2024psn.bhtmp", [](ReportEnv& e) { CreateKudirPsn(e); }},
};

// The failure shows one message with the routine's tag, opens nothing and leaves the old output.
void expectFailure(ReportProgram& p, const QString& tag, const QString& mentions, const QString& output,
                   const QByteArray& old) {
    ASSERT_EQ(p.dialogs.messages.size(), 1) << p.dialogs.messages.join(" | ").toStdString();
    EXPECT_TRUE(p.dialogs.messages[0].startsWith(tag + "\r\n")) << p.dialogs.messages[0].toStdString();
    EXPECT_TRUE(p.dialogs.messages[0].contains(mentions)) << p.dialogs.messages[0].toStdString();
    EXPECT_EQ(p.shell.opened, QStringList());
    EXPECT_EQ(fileBytes(output), old);
}

} // namespace

TEST(ReportFailures, MissingTemplateLeavesTheOldBook) {
    for (const Routine& r : kBooks) {
        SCOPED_TRACE(r.tag);
        ReportProgram p;
        addSmallYear(p);
        writeFile(p.kudirPath(), "the previous book");
        const QString tmpl = p.templatePath(r.templateName);
        QFile::remove(tmpl);
        r.run(p.env);
        expectFailure(p, r.tag, tmpl, p.kudirPath(), "the previous book");
    }
}

TEST(ReportFailures, BadInputsEndTheRunWithTheRoutinesMessage) {
    struct Case {
        const char* what;
        std::function<void(ReportProgram&)> spoil;
        QString mentions;
    };
    const std::vector<Case> cases = {
        {"book value that is not a number", [](ReportProgram& p) { p.setBook("S070='12,5 руб'"); }, "S070"},
        {"template lacking a sheet",
         [](ReportProgram& p) {
             QFile::remove(p.templatePath("kudir2024usn.bhtmp"));
             QFile::copy(p.templatePath("kudir2024psn.bhtmp"), p.templatePath("kudir2024usn.bhtmp"));
         },
         "kudir2024usn.bhtmp"},
        {"database error", [](ReportProgram& p) { p.exec("DROP TABLE TORG"); }, "TORG"},
        {"records whose total cannot be represented",
         [](ReportProgram& p) {
             // Each amount fits on its own; their sum is past what a total can hold.
             p.exec("UPDATE KNIGA SET SUMM = 500000000000000 WHERE TYPE = '+'");
         },
         "Сумма слишком велика"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportProgram p;
        addSmallYear(p);
        writeFile(p.kudirPath(), "the previous book");
        c.spoil(p);
        CreateKudirUsn(p.env, true);
        expectFailure(p, "CreateKudirUsn", c.mentions, p.kudirPath(), "the previous book");
    }
}

// Without a connection the dictionaries come back empty (the data module says so itself) and the
// book stops at the first value it needs.
TEST(ReportFailures, ClosedDatabaseStopsTheBook) {
    ReportProgram p;
    addSmallYear(p);
    writeFile(p.kudirPath(), "the previous book");
    p.dm->disconnect();
    CreateKudirPsn(p.env);
    ASSERT_EQ(p.dialogs.messages.size(), 3) << p.dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(p.dialogs.messages[0], "База данных не доступна");
    EXPECT_EQ(p.dialogs.messages[1], "База данных не доступна");
    EXPECT_TRUE(p.dialogs.messages[2].startsWith("CreateKudirPsn\r\n"))
        << p.dialogs.messages[2].toStdString();
    EXPECT_EQ(p.shell.opened, QStringList());
    EXPECT_EQ(fileBytes(p.kudirPath()), "the previous book");
}

// An output that cannot be replaced (here a folder in its place, which even root cannot overwrite
// with a file) fails with the routine's message; what stood there stays.
TEST(ReportFailures, OutputThatCannotBeReplaced) {
    ReportProgram p;
    addSmallYear(p);
    ASSERT_TRUE(QDir().mkpath(p.kudirPath()));
    writeFile(p.kudirPath() + "/inside", "kept");
    CreateKudirPsn(p.env);
    expectFailure(p, "CreateKudirPsn", "kudir.xlsx", p.kudirPath() + "/inside", "kept");

    p.dialogs.reset();
    ASSERT_TRUE(QDir().mkpath(p.docsPath()));
    QStandardItemModel g(0, 4), totals(1, 4);
    CreateXLSXlist(p.env, g, totals, 2);
    ASSERT_EQ(p.dialogs.messages.size(), 1);
    EXPECT_TRUE(p.dialogs.messages[0].startsWith("CreateXLSXlist\r\n"))
        << p.dialogs.messages[0].toStdString();
    EXPECT_TRUE(QFileInfo(p.docsPath()).isDir());
    EXPECT_EQ(p.shell.opened, QStringList());
}

TEST(ReportFailures, SecondRunReplacesTheFirst) {
    ReportProgram p;
    addSmallYear(p);
    CreateKudirPsn(p.env);
    CreateKudirUsn(p.env, false);
    ASSERT_EQ(p.dialogs.messages, QStringList());
    EXPECT_EQ(p.shell.opened, (QStringList{p.kudirPath(), p.kudirPath()}));
    EXPECT_EQ(ReadBook::read(p.kudirPath()).sheetCount(), 6);
    EXPECT_FALSE(QDir(p.ctx.folder.files()).entryList(QDir::Files).join(',').contains(".tmp"))
        << QDir(p.ctx.folder.files()).entryList(QDir::Files).join(',').toStdString();
}

TEST(BankLines, SplitAfterNinetyCharacters) {
    const QString x95(95, 'x');
    const QString y91(91, 'y');
    struct Case {
        QString bank;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"", {""}},
        {"р/с 1 в банке А\r\nр/с 2 в банке Б", {"р/с 1 в банке А; р/с 2 в банке Б"}},
        {x95, {x95}},
        // The first space after the 91st character breaks the line and is dropped; a space at
        // the 91st character itself does not.
        {y91 + " next part", {y91, "next part"}},
        {QString(90, 'z') + " a b", {QString(90, 'z') + " a", "b"}},
        {y91 + " " + y91 + " end", {y91, y91, "end"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::splitBankLines(c.bank), c.lines) << c.bank.toStdString();
    // Never more than a hundred lines, and nothing dropped.
    QString many;
    for (int i = 0; i < 150; ++i)
        many += y91 + " ";
    const QStringList lines = reports::splitBankLines(many);
    EXPECT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.join(' ').size(), many.size());
}

// Widths in pixels at 96 dpi of 10-point Times: digits are half an em (6.67 px), the space and
// the full stop a quarter (3.33 px), "ш" 10.27 px and "i" 3.70 px (1577 and 569 of 2048 to the em).
TEST(RowFit, TextsAreMeasuredWithTheFontsAdvances) {
    const reports::TextFont ten{10, false};
    EXPECT_NEAR(reports::textWidthPx(u"15.01.2024", ten), 60.0, 0.01);
    EXPECT_NEAR(reports::textWidthPx(QString(60, u'ш'), ten), 616.0, 0.1);
    EXPECT_NEAR(reports::textWidthPx(QString(60, u'i'), ten), 222.2, 0.1);
    EXPECT_NEAR(reports::textWidthPx(u"15.01.2024", {20, false}), 120.0, 0.01);
    EXPECT_GT(reports::textWidthPx(u"Итого за год", {10, true}), reports::textWidthPx(u"Итого за год", ten));
    // A character the table lacks counts as the widest there is, never as nothing.
    EXPECT_GE(reports::textWidthPx(u"\u4E2D", ten), reports::textWidthPx(u"Ш", ten));
}

TEST(RowFit, WrappedLinesOfToughTexts) {
    // 28.31 mm is 107 px, 100 px of text after the cell's margins; 100 mm leaves 370.9 px.
    const double narrow = 28.31, wide = 100;
    QString eighteen, nineteen; // two-digit numbers: 13.33 px each, 16.67 px with their space
    for (int i = 10; i < 28; ++i)
        eighteen += QString::number(i) + u' ';
    nineteen = eighteen + QStringLiteral("28");
    struct Case {
        QString text;
        double widthMm;
        int lines;
    };
    const std::vector<Case> cases = {
        {"", narrow, 1},
        {"15.01.2024", narrow, 1},
        {"15.01.2024\r\n12", narrow, 2},
        {"15.01.2024\n", narrow, 2},
        {"a\r\n\r\nb", narrow, 3},
        // Many short words: six to a line.
        {eighteen.trimmed(), narrow, 3},
        {nineteen, narrow, 4},
        {"10   11", narrow, 1},
        // A long word after a short one starts its own line and is broken between characters
        // (40 digits, 15 to a line).
        {"12 " + QString(40, u'7'), narrow, 4},
        // The same count of characters: wide Cyrillic letters take two lines, narrow Latin ones one.
        {QString(60, u'ш'), wide, 2},
        {QString(60, u'i'), wide, 1},
        {"Оплата по договору поставки электрооборудования № 2024/117-ЭО от 15 января 2024 года / "
         "ООО «Северо-Западная энергосбытовая компания»",
         wide, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::wrappedLines(c.text, c.widthMm, {10, false}), c.lines) << c.text.toStdString();
}

// Every produced workbook opens in LibreOffice: one conversion run for all of them.
TEST(ReportFiles, EveryOutputConvertsWithLibreOffice) {
    ReportProgram p;
    addSmallYear(p, "ul");
    QTemporaryDir outDir;
    QStringList files;
    auto keep = [&](const QString& produced, const QString& name) {
        ASSERT_EQ(p.dialogs.messages, QStringList());
        files << outDir.filePath(name);
        ASSERT_TRUE(QFile::copy(produced, files.last()));
    };
    CreateKudirUsn(p.env, true);
    keep(p.kudirPath(), "usn_expenses.xlsx");
    CreateKudirUsn(p.env, false);
    keep(p.kudirPath(), "usn_income.xlsx");
    CreateKudirEsn(p.env);
    keep(p.kudirPath(), "esn.xlsx");
    CreateKudirPsn(p.env);
    keep(p.kudirPath(), "psn.xlsx");
    const ShownRegister torg(*p.dm, torgRegister());
    ASSERT_GT(torg.grid.rowCount(), 1);
    CreateXLSXlist(p.env, torg.grid, torg.totals, 2);
    keep(p.docsPath(), "docs.xlsx");

    QTemporaryDir home;
    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    soffice.setProcessEnvironment(env);
    soffice.start("soffice", QStringList{"-env:UserInstallation=file://" + home.path() + "/lo", "--headless",
                                         "--convert-to", "pdf", "--outdir", outDir.path()} +
                                 files);
    ASSERT_TRUE(soffice.waitForFinished(600000));
    EXPECT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
    // BUKHTON_KEEP_REPORTS=<folder> keeps the workbooks and their PDFs for looking at them.
    const QString keepDir = qEnvironmentVariable("BUKHTON_KEEP_REPORTS");
    if (!keepDir.isEmpty()) QDir().mkpath(keepDir);
    for (const QString& f : files) {
        const QFileInfo pdf(outDir.path() + "/" + QFileInfo(f).completeBaseName() + ".pdf");
        EXPECT_TRUE(pdf.exists() && pdf.size() > 1000) << pdf.filePath().toStdString();
        if (!keepDir.isEmpty())
            for (const QString& k : {f, pdf.filePath()}) {
                QFile::remove(keepDir + "/" + QFileInfo(k).fileName());
                QFile::copy(k, keepDir + "/" + QFileInfo(k).fileName());
            }
    }
}
