#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "NalogView.h"
#include "TfBook.h"
#include "TfVznos.h"

namespace {

// Sheet cells as openpyxl reads them: "A1" → value, one object per sheet, with its title.
QJsonArray readWorkbook(const QString& path) {
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(BUKHTON_READ_WORKBOOK), path});
    if (!py.waitForFinished(120000) || py.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << ": "
                      << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object().value("sheets").toArray();
}

QJsonValue cell(const QJsonArray& sheets, int sheet, const char* ref) {
    return sheets.at(sheet).toObject().value("cells").toObject().value(ref).toObject().value("v");
}

// A sheet's rows from `first` on, while column A holds something: each row's cells of columns A..
// as the reader gives them, texts as texts and numbers as whole numbers.
QList<QStringList> sheetRows(const QJsonArray& sheets, int sheet, int first, int columns) {
    const QJsonObject cells = sheets.at(sheet).toObject().value("cells").toObject();
    QList<QStringList> out;
    for (int row = first; cells.contains(QStringLiteral("A%1").arg(row)); ++row) {
        QStringList r;
        for (int c = 0; c < columns; ++c) {
            const QJsonObject v =
                cells.value(QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(row)).toObject();
            r << (v.value("t").toString() == "n"
                      ? QStringLiteral("#") + QString::number(v.value("v").toDouble(), 'f', 0)
                      : v.value("v").toString());
        }
        out << r;
    }
    return out;
}

// The declaration sheet as "section:code" → value; numbers as "#123", texts as they are.
QMap<QString, QString> declarationSheet(const QJsonArray& book) {
    QMap<QString, QString> lines;
    for (const QStringList& r : sheetRows(book, 1, 4, 4))
        lines[r[0] + u':' + r[1]] = r[3];
    return lines;
}

QStringList rowTexts(const QStandardItemModel& m, int row) {
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.item(row, c)->text().replace(QChar(0xA0), QLatin1Char(' '));
    return out;
}

} // namespace

// A sole trader with employees, 6 %: the book card's tax page is filled through its controls, the
// "Налог" page shows the calculation and the nearest deadline, its print button writes the workbook.
TEST_F(MainWindowTest, TaxPageShowsThePeriodsAndPrintsThem) {
    startWithBook();
    program->ctx.today = QDate(2024, 5, 1);
    // Income 300 000, 400 000, 400 000, 400 000 by quarter; an expense that "Доходы" ignores; the
    // fixed contributions of 49 500 paid in March, and a payment of 2023 paid in December 2023 that
    // counts in no period of 2024.
    addKniga(1, "+", "2024-02-10", "300000");
    addKniga(2, "+", "2024-05-10", "400000");
    addKniga(3, "+", "2024-08-10", "400000");
    addKniga(4, "+", "2024-11-10", "400000");
    addKniga(1, "-", "2024-02-11", "100000");
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, PERIOD, TYPE, OPS, UCHET) VALUES "
                        "(%1, 1, '2024-03-20', '2024', 'Ф', 49500, 1),"
                        "(%1, 4, '2023-12-20', '2023', 'П', 7000, 1)")
             .arg(book));
    start();

    auto* card = program->fBook.get();
    withModal(
        card, [&] { program->fBook->openRow(book); },
        [&] {
            child<QTabWidget>(card, "pages")->setCurrentIndex(1);
            EXPECT_EQ(child<QComboBox>(card, "fOBJ")->currentText(), "Доходы");
            EXPECT_EQ(child<QLineEdit>(card, "fSTAVKA")->text(), "6");
            EXPECT_FALSE(child<QCheckBox>(card, "fFIKS_KV1")->isChecked());
            // A wrong OKTMO keeps the card open and saves nothing.
            child<QLineEdit>(card, "fOKTMO")->setText("4537800");
            click(child<QPushButton>(card, "btnSave"));
            EXPECT_EQ(dialogs.messages.last(), "ОКТМО — 8 или 11 цифр");
            EXPECT_TRUE(card->isVisible());
            child<QLineEdit>(card, "fOKTMO")->clear();
            keyText(child<QLineEdit>(card, "fOKTMO"), "45378000");
            child<QCheckBox>(card, "fRABOT")->setChecked(true);
            click(child<QPushButton>(card, "btnSave"));
        });
    EXPECT_EQ(
        scalar("SELECT OBJ || ' ' || STAVKA || ' ' || RABOT || ' ' || OKTMO || ' ' || FIKS_KV1 FROM NALOG"),
        "1 6 1 45378000 0");

    dialogs.reset();
    main->findChild<QAction*>("acNalog")->trigger();
    NalogView* page = child<NalogView>(main, "NalogLayout");
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(dialogs.messages, QStringList());
    // Tax 6 %: 18 000, 42 000, 66 000, 90 000; with employees the 49 500 takes at most half of it:
    // 9 000, 21 000, 33 000, 45 000 — due the other half; each period pays 12 000 more than the last
    // but the first 9 000. 28 July 2024 is a Sunday: the 29th; 28 April too, and 29 and 30 April are
    // days off by the government's transfer, 1 May a holiday: 2 May.
    const QStandardItemModel& m = *page->model;
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(rowTexts(m, 0),
              (QStringList{"I квартал", "300 000", "300 000", "6 %", "18 000", "49 500", "9 000", "9 000",
                           "0", "0", "9 000", "0", "9 000", "0", "02.05.2024", "25.04.2024"}));
    EXPECT_EQ(rowTexts(m, 3),
              (QStringList{"год", "1 500 000", "1 500 000", "6 %", "90 000", "49 500", "45 000", "45 000",
                           "0", "0", "45 000", "33 000", "12 000", "0", "28.04.2025", ""}));
    EXPECT_EQ(m.headerData(7, Qt::Horizontal).toString(), "Уменьшение\nна взносы");
    // On 1 May the first advance is the nearest: due on 2 May.
    const QString nearest = child<QLabel>(main, "lblDeadline")->text().replace(QChar(0xA0), u' ');
    EXPECT_EQ(
        nearest,
        "Ближайший срок уплаты налога: 02.05.2024, 9 000 ₽ (аванс за I "
        "квартал)");
    EXPECT_TRUE(child<QLabel>(page, "lblNotice")->isHidden()); // the calendars of 2024 and 2025 are known
    const QStringList answer{
        "Аванс за I квартал: к уплате 9 000 ₽ до 02.05.2024, уведомление "
        "до "
        "25.04.2024.",
        "Аванс за полугодие: к уплате 12 000 ₽ до 29.07.2024, "
        "уведомление "
        "до "
        "25.07.2024.",
        "Аванс за 9 месяцев: к уплате 12 000 ₽ до 28.10.2024, "
        "уведомление "
        "до "
        "25.10.2024.",
        "За год: к уплате 12 000 ₽ до 28.04.2025; декларация до 25.04.2025."};
    EXPECT_EQ(child<QLabel>(page, "lblAnswer")->text().replace(QChar(0xA0), u' '), answer.join(u'\n'));

    const QString path = dir.filePath("files/nalog.xlsx");
    child<QToolButton>(page, "btPrintNalog")->click();
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(shell.opened, QStringList{path});
    ASSERT_GT(QFileInfo(path).size(), 0);
    const QJsonArray book = readWorkbook(path);
    ASSERT_EQ(book.size(), 3);
    EXPECT_EQ(book.at(0).toObject().value("title").toString(), "Расчет налога");
    EXPECT_EQ(book.at(1).toObject().value("title").toString(), "Показатели декларации");
    EXPECT_EQ(cell(book, 0, "A2").toString(), "Расчет налога по УСН за 2024 год");
    EXPECT_EQ(cell(book, 0, "A1").toString(), "ИП Иванов Иван Иванович");
    // The answer first, the table of steps below it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(book, 0, QStringLiteral("A%1").arg(5 + i).toLatin1().constData())
                      .toString()
                      .replace(QChar(0xA0), u' '),
                  answer[i]);
    EXPECT_EQ(cell(book, 0, "A11").toString(), "I квартал");
    EXPECT_EQ(cell(book, 0, "M12").toDouble(), 12000); // "К уплате" for the half-year
    EXPECT_EQ(cell(book, 0, "O14").toString(), "28.04.2025");

    // The declaration's lines: code, caption, value; section 1.1 first.
    QMap<QString, QJsonValue> lines;
    const QJsonObject cells = book.at(1).toObject().value("cells").toObject();
    for (int row = 4; cells.contains(QStringLiteral("B%1").arg(row)); ++row)
        lines[cells.value(QStringLiteral("A%1").arg(row)).toObject().value("v").toString() + ":" +
              cells.value(QStringLiteral("B%1").arg(row)).toObject().value("v").toString()] =
            cells.value(QStringLiteral("D%1").arg(row)).toObject().value("v");
    EXPECT_EQ(lines.value("1.1:010").toString(), "45378000");
    EXPECT_EQ(lines.value("1.1:020").toDouble(), 9000);
    EXPECT_EQ(lines.value("1.1:100").toDouble(), 12000);
    EXPECT_EQ(lines.value("2.1.1:113").toDouble(), 1500000);
    EXPECT_EQ(lines.value("2.1.1:120").toString(), "6");
    EXPECT_EQ(lines.value("2.1.1:143").toDouble(), 45000);
    EXPECT_FALSE(lines.contains("2.1.2:150")); // no trade fee paid
    EXPECT_EQ(cell(book, 1, "C4").toString(), "Код по ОКТМО");
}

namespace {

// Prints the tax of the active book from the menu and reads the workbook back.
QJsonArray printTax(TfMain* main, const QString& path) {
    main->findChild<QAction*>("acNalog")->trigger();
    main->findChild<QAction*>("acPrintNalog")->trigger();
    if (!QFileInfo::exists(path)) return {};
    return readWorkbook(path);
}

} // namespace

// Two years worked by hand, read back from the printout with openpyxl: every line the form of the
// year has for the object, in the form's order; the notices one per advance period with an amount.
// 2025, "Доходы" 6 %, a sole trader without employees (form 1017@): income 1 000 000 a quarter; the
// fixed 53 658 for 2025 paid in March, the 1 % of 7 000 for 2024 paid in May; a trade fee of 15 000 a
// quarter.
//   tax 60 000 / 120 000 / 180 000 / 240 000; contributions 53 658 / 60 658 (fixed first, then 1 %);
//   tax left 6 342 / 59 342 / 119 342 / 179 342; trade fee 15 000 / 30 000 / 45 000 / 60 000, at most
//   the tax left: 6 342 / 30 000 / 45 000 / 60 000; due 0 / 29 342 / 74 342 / 119 342;
//   to pay 0 / 29 342 / 45 000 / 45 000.
TEST_F(MainWindowTest, DeclarationLinesAndNoticesOfAnIncomeYear) {
    createDb();
    book = addBook(2025, true, QStringLiteral("КУДИР 2025"));
    addOrg(QStringLiteral("ip"), QStringLiteral("Иванов Иван Иванович"));
    for (int q = 1; q <= 4; ++q) {
        addKniga(q, "+", QStringLiteral("2025-%1-10").arg(q * 3, 2, 10, QLatin1Char('0')), "1000000");
        addTorg(q, QStringLiteral("2025-%1-20").arg(q * 3, 2, 10, QLatin1Char('0')), "1", "кв", "15000");
    }
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, PERIOD, TYPE, OPS, UCHET) VALUES "
                        "(%1, 1, '2025-03-20', '2025', 'Ф', 53658, 1),"
                        "(%1, 2, '2025-05-15', '2024', 'П', 7000, 1)")
             .arg(book));
    exec(QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1) VALUES(%1, 1, 6, 0, "
                        "'45378000', 0)")
             .arg(book));
    start();
    const QJsonArray wb = printTax(main, dir.filePath("files/nalog.xlsx"));
    ASSERT_EQ(wb.size(), 3);
    EXPECT_EQ(cell(wb, 1, "A2").toString(), "Форма: приказ ФНС России от 26.11.2025 № ЕД-7-3/1017@");

    QStringList codes;
    const QMap<QString, QString> got = declarationSheet(wb);
    for (const QStringList& r : sheetRows(wb, 1, 4, 2))
        codes << r[0] + u':' + r[1];
    QStringList order{"1.1:010", "1.1:020", "1.1:030", "1.1:040", "1.1:050", "1.1:060",  "1.1:070",
                      "1.1:080", "1.1:090", "1.1:100", "1.1:101", "1.1:110", "2.1.1:102"};
    for (int block : {110, 120})
        for (int p = 0; p < 4; ++p)
            order << QStringLiteral("2.1.1:%1").arg(block + p);
    order << "2.1.1:124";
    for (int block : {130, 140, 150, 160})
        for (int p = 0; p < 4; ++p)
            order << QStringLiteral("2.1.1:%1").arg(block + p);
    for (int block : {110, 130, 140, 150, 160})
        for (int p = 0; p < 4; ++p)
            order << QStringLiteral("2.1.2:%1").arg(block + p);
    EXPECT_EQ(codes, order);

    const QMap<QString, QString> want{
        {"1.1:010", "45378000"},   {"1.1:020", "#0"},        {"1.1:030", "—"},
        {"1.1:040", "#29342"},     {"1.1:050", "#0"},        {"1.1:070", "#45000"},
        {"1.1:080", "#0"},         {"1.1:100", "#45000"},    {"1.1:101", "#0"},
        {"1.1:110", "#0"},         {"2.1.1:102", "2"},       {"2.1.1:110", "#1000000"},
        {"2.1.1:113", "#4000000"}, {"2.1.1:123", "6"},       {"2.1.1:124", "—"},
        {"2.1.1:130", "#60000"},   {"2.1.1:133", "#240000"}, {"2.1.1:140", "#0"},
        {"2.1.1:143", "#0"},       {"2.1.1:150", "#53658"},  {"2.1.1:153", "#53658"},
        {"2.1.1:160", "#0"},       {"2.1.1:161", "#7000"},   {"2.1.1:163", "#7000"},
        {"2.1.2:110", "#1000000"}, {"2.1.2:133", "#240000"}, {"2.1.2:140", "#53658"},
        {"2.1.2:143", "#60658"},   {"2.1.2:150", "#15000"},  {"2.1.2:153", "#60000"},
        {"2.1.2:160", "#6342"},    {"2.1.2:161", "#30000"},  {"2.1.2:163", "#60000"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();

    // No notice for the first quarter (nothing to pay) nor for the year; the amount of each period
    // alone; 25 October 2025 is a Saturday.
    EXPECT_EQ(wb.at(2).toObject().value("title").toString(), "Уведомления");
    const QList<QStringList> notices = sheetRows(wb, 2, 4, 6);
    EXPECT_EQ(notices, (QList<QStringList>{
                           {"18210501011011000110", "45378000", "34/02", "2025", "#29342", "25.07.2025"},
                           {"18210501011011000110", "45378000", "34/03", "2025", "#45000", "27.10.2025"},
                       }));

    // The page shows the same notices, and copies their fields as text.
    NalogView* page = child<NalogView>(main, "NalogLayout");
    EXPECT_EQ(page->noticesText(), "КБК: 18210501011011000110\nОКТМО: 45378000\nОтчетный период: 34/02\n"
                                   "Отчетный год: 2025\nСумма: 29342\nПредставить не позднее: 25.07.2025\n\n"
                                   "КБК: 18210501011011000110\nОКТМО: 45378000\nОтчетный период: 34/03\n"
                                   "Отчетный год: 2025\nСумма: 45000\nПредставить не позднее: 27.10.2025");
    child<QToolButton>(page, "btCopyNotices")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page->noticesText());
}

// 2024, "Доходы минус расходы" at a regional 10 % (form 958@ as amended by 813@), no OKTMO given,
// a loss of 2022 of 50 000 carried: income 1 000 000 a quarter, expenses 900 000 a quarter.
//   (1 000 000 in the fourth): base 100 000 / 200 000 / 300 000 / 300 000, tax 10 000 / 20 000 /
//   30 000 / 30 000, below the minimum tax of 1 % of 4 000 000 = 40 000 even without the loss, so the
//   loss is kept for later years (line 230 = 0). Line 120 = 40 000 − 30 000 of advances = 10 000,
//   line 100 = 0.
TEST_F(MainWindowTest, DeclarationLinesAndNoticesOfAMinimumTaxYear) {
    startWithBook();
    for (int q = 1; q <= 4; ++q) {
        addKniga(q, "+", QStringLiteral("2024-%1-10").arg(q * 3, 2, 10, QLatin1Char('0')), "1000000");
        addKniga(q, "-", QStringLiteral("2024-%1-11").arg(q * 3, 2, 10, QLatin1Char('0')),
                 q == 4 ? "1000000" : "900000");
    }
    exec(QStringLiteral("UPDATE S_YEAR SET G020 = 2022, S020 = 50000 WHERE ID = %1").arg(book));
    exec(QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1, STAVKA_OSN) "
                        "VALUES(%1, 2, 10, 0, NULL, 0, '000200030000')")
             .arg(book));
    start();
    const QJsonArray wb = printTax(main, dir.filePath("files/nalog.xlsx"));
    ASSERT_EQ(wb.size(), 3);
    const QMap<QString, QString> got = declarationSheet(wb);
    const QMap<QString, QString> want{{"1.2:010", "не указан: страница «Налог» карточки книги"},
                                      {"1.2:020", "#10000"},
                                      {"1.2:040", "#10000"},
                                      {"1.2:050", "#0"},
                                      {"1.2:070", "#10000"},
                                      {"1.2:080", "#0"},
                                      {"1.2:100", "#0"},
                                      {"1.2:110", "#0"},
                                      {"1.2:120", "#10000"},
                                      {"2.2:201", "1"},
                                      {"2.2:210", "#1000000"},
                                      {"2.2:213", "#4000000"},
                                      {"2.2:220", "#900000"},
                                      {"2.2:223", "#3700000"},
                                      {"2.2:230", "#0"},
                                      {"2.2:240", "#100000"},
                                      {"2.2:243", "#300000"},
                                      {"2.2:250", "#0"},
                                      {"2.2:253", "#0"},
                                      {"2.2:260", "10"},
                                      {"2.2:264", "3462010/000200030000"},
                                      {"2.2:270", "#10000"},
                                      {"2.2:273", "#30000"},
                                      {"2.2:280", "#40000"}};
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(got.contains("1.2:101"));
    EXPECT_FALSE(got.contains("2.1.1:110"));

    // 28 April 2024 is a Sunday, 29 and 30 April days off by the government's transfer, 1 May a
    // holiday: the first advance is due on 2 May; its notice on 25 April. The missing OKTMO is named.
    const QList<QStringList> notices = sheetRows(wb, 2, 4, 6);
    const QString kbk = QStringLiteral("18210501021011000110"), none = got.value("1.2:010");
    EXPECT_EQ(notices, (QList<QStringList>{{kbk, none, "34/01", "2024", "#10000", "25.04.2024"},
                                           {kbk, none, "34/02", "2024", "#10000", "25.07.2024"},
                                           {kbk, none, "34/03", "2024", "#10000", "25.10.2024"}}));
    NalogView* page = child<NalogView>(main, "NalogLayout");
    const QString answer = child<QLabel>(page, "lblAnswer")->text().replace(QChar(0xA0), u' ');
    EXPECT_TRUE(
        answer.startsWith("Аванс за I квартал: к уплате 10 000 ₽ до 02.05.2024"))
        << answer.toStdString();
    EXPECT_TRUE(answer.contains(
        "За год: минимальный налог к уплате 10 000 ₽ до 28.04.2025"))
        << answer.toStdString();
}

// A book whose tax settings nobody saved: the page calculates nothing and says so, its button opens
// the book card on the page "Налог", the printout is refused with the same sentence, the status bar
// shows no payment.
TEST_F(MainWindowTest, NoCalculationWithoutSavedSettings) {
    startWithBook();
    addKniga(1, "+", "2024-02-10", "300000");
    start();
    dialogs.reset();
    main->findChild<QAction*>("acNalog")->trigger();
    NalogView* page = child<NalogView>(main, "NalogLayout");
    const QString missing = child<QLabel>(page, "lblMissingSettings")->text();
    EXPECT_TRUE(missing.startsWith("Настройки налога книги за 2024 год не заданы")) << missing.toStdString();
    EXPECT_TRUE(child<QLabel>(page, "lblMissingSettings")->isVisible());
    EXPECT_FALSE(child<QLabel>(page, "lblAnswer")->isVisible());
    EXPECT_FALSE(child<QWidget>(page, "grNalog")->isVisible());
    EXPECT_EQ(child<QLabel>(main, "lblDeadline")->text(), "");

    child<QToolButton>(page, "btPrintNalog")->click();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("CreateNalogUsn\r\n") + missing});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("files/nalog.xlsx")));

    auto* card = program->fBook.get();
    QString tab;
    withModal(
        card, [&] { child<QToolButton>(page, "btOpenSettings")->click(); },
        [&] {
            auto* pages = child<QTabWidget>(card, "pages");
            tab = pages->tabText(pages->currentIndex());
            child<QLineEdit>(card, "fSTAVKA")->setText("4");
            // A rate below the standard one asks for its basis.
            EXPECT_TRUE(child<QLineEdit>(card, "fSTAVKA_OSN1")->isVisibleTo(card));
            keyText(child<QLineEdit>(card, "fSTAVKA_OSN1"), "12");
            keyText(child<QLineEdit>(card, "fSTAVKA_OSN2"), "3");
            click(child<QPushButton>(card, "btnSave"));
        });
    EXPECT_EQ(tab, "Налог");
    EXPECT_EQ(scalar("SELECT STAVKA || ' ' || STAVKA_OSN FROM NALOG"), "4 001200030000");
    // Saved, the page calculates: 300 000 × 4 % = 12 000 for the first quarter.
    EXPECT_TRUE(child<QLabel>(page, "lblAnswer")->isVisible());
    EXPECT_FALSE(child<QLabel>(page, "lblMissingSettings")->isVisible());
}

// The answer is on the screen without scrolling at the default window size: every line of it, and
// the notices, lie within the page as the 1024×768 window lays it out.
TEST_F(MainWindowTest, TaxAnswerVisibleWithoutScrolling) {
    startWithBook();
    for (int q = 1; q <= 4; ++q)
        addKniga(q, "+", QStringLiteral("2024-%1-10").arg(q * 3, 2, 10, QLatin1Char('0')), "1000000");
    exec(QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1) VALUES(%1, 1, 6, 0, "
                        "'45378000', 0)")
             .arg(book));
    start();
    main->resize(1024, 768);
    main->findChild<QAction*>("acNalog")->trigger();
    NalogView* page = child<NalogView>(main, "NalogLayout");
    QApplication::processEvents();
    for (const char* name : {"lblAnswer", "lblNotices"}) {
        auto* w = child<QLabel>(page, name);
        ASSERT_TRUE(w->isVisible()) << name;
        const QRect inMain(w->mapTo(main, QPoint(0, 0)), w->size());
        EXPECT_TRUE(main->rect().contains(inMain)) << name;
        EXPECT_GE(w->height(), w->heightForWidth(w->width())) << name; // no line cut off
    }
    // Above the table of steps.
    auto* notices = child<QLabel>(page, "lblNotices");
    EXPECT_LT(notices->mapTo(page, QPoint(0, notices->height())).y(),
              child<QWidget>(page, "grNalog")->geometry().top());
}

// The status bar's payment is counted again after a deletion and after a card's save, without the
// page "Налог" being opened; "Рассчитать" proposes what remains of the contributions after the
// payments the register holds for the year.
TEST_F(MainWindowTest, StatusBarFollowsTheRecordsAndTheProposalWhatRemains) {
    startWithBook();
    program->ctx.today = QDate(2024, 5, 1);
    addKniga(2, "+", "2024-05-10", "100000");
    const int large = addKniga(2, "+", "2024-05-11", "1200000");
    exec(QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1) VALUES(%1, 1, 6, 0, "
                        "'45378000', 0)")
             .arg(book));
    start();
    const auto deadline = [&] {
        return child<QLabel>(main, "lblDeadline")->text().replace(QChar(0xA0), u' ');
    };
    // 1 300 000 × 6 % = 78 000 for the half-year, by 29 July (28 July 2024 is a Sunday).
    EXPECT_EQ(
        deadline(),
        "Ближайший срок уплаты налога: 29.07.2024, 78 000 ₽ (аванс за "
        "полугодие)");

    main->findChild<QAction*>("acDohod")->trigger();
    RegisterView* dohod = registerView("Dohod");
    ASSERT_GE(dohod->gridModel->rowOf(large), 0);
    selectRow(dohod, dohod->gridModel->rowOf(large));
    dialogs.answers = {true};
    part<QToolButton>(dohod, "btDel")->click();
    EXPECT_EQ(deadline(),
              "Ближайший срок уплаты налога: 29.07.2024, 6 000 ₽ (аванс за "
              "полугодие)");

    // A contribution of 6 000 saved through its card: the advance is wiped out; the fixed 49 500 less
    // the 6 000 paid is what remains, due on 28 December 2024, a working Saturday by the decree.
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, PERIOD, TYPE, OPS, UCHET) VALUES "
                        "(%1, 2, '2024-04-20', '2024', 'Ф', 6000, 1)")
             .arg(book));
    emit program->fVznos->saved(scalar("SELECT max(ID) FROM OPS").toInt());
    EXPECT_EQ(deadline(),
              "Ближайший срок уплаты взносов: 28.12.2024, 43 500,00 ₽ "
              "(фиксированные "
              "за "
              "2024 "
              "год)");

    dialogs.reset();
    main->findChild<QAction*>("acCalcVznos")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString proposal = dialogs.messages[0].replace(QChar(0xA0), u' ');
    EXPECT_TRUE(proposal.contains(
        "Фиксированные: 49 500,00 ₽, уже уплачено 6 000,00 ₽, осталось "
        "43 "
        "500,00 ₽, "
        "уплатить до 28.12.2024"))
        << proposal.toStdString();
    EXPECT_TRUE(proposal.contains(
        "1 % с доходов свыше 300 000 ₽: 0,00 ₽ — платить нечего"))
        << proposal.toStdString();
}

// A book printed from the menu for the other object than the book's tax settings is printed only
// once the user agrees; the book of the settings' own object is printed without a question.
TEST_F(MainWindowTest, BookOfTheOtherObjectAsksBeforePrinting) {
    startWithBook();
    QDir().mkpath(dir.filePath("templates"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BUKHTON_TEMPLATES_DIR "/kudir2024usn.bhtmp"),
                            dir.filePath("templates/kudir2024usn.bhtmp")));
    addKniga(1, "+", "2024-02-10", "300000");
    exec(
        QStringLiteral("INSERT INTO NALOG(YEAR_ID, OBJ, STAVKA, RABOT, OKTMO, FIKS_KV1) VALUES(%1, 2, 15, 0, "
                       "NULL, 0)")
            .arg(book));
    start();
    dialogs.reset();
    dialogs.answers = {false};
    main->findChild<QAction*>("acPrintBookDohod")->trigger();
    EXPECT_EQ(dialogs.questions,
              QStringList{"В настройках налога книги объект налогообложения «Доходы минус "
                          "расходы», а печатается книга для объекта «Доходы». Печатать ее?"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("files/kudir.xlsx")));
    dialogs.reset();
    main->findChild<QAction*>("acPrintBookRashod")->trigger();
    EXPECT_EQ(dialogs.questions, QStringList());
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("files/kudir.xlsx")));
}
