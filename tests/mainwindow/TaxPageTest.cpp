#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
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
    // but the first 9 000. 28 April and 28 July 2024 are Sundays: the 29th.
    const QStandardItemModel& m = *page->model;
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(rowTexts(m, 0),
              (QStringList{"I квартал", "300 000", "300 000", "6 %", "18 000", "49 500", "9 000", "9 000",
                           "0", "0", "9 000", "0", "9 000", "0", "29.04.2024", "25.04.2024"}));
    EXPECT_EQ(rowTexts(m, 3),
              (QStringList{"год", "1 500 000", "1 500 000", "6 %", "90 000", "49 500", "45 000", "45 000",
                           "0", "0", "45 000", "33 000", "12 000", "0", "28.04.2025", ""}));
    EXPECT_EQ(m.headerData(7, Qt::Horizontal).toString(), "Уменьшение\nна взносы");
    EXPECT_EQ(
        child<QLabel>(main, "lblDeadline")->text().replace(QChar(0xA0), QLatin1Char(' ')),
        "Ближайший срок уплаты налога: 29.07.2024, 12 000 ₽ (аванс за "
        "полугодие)");
    EXPECT_TRUE(child<QLabel>(page, "lblNotice")->text().contains("программе не известны"));
    EXPECT_EQ(child<QLabel>(page, "lblDeclaration")->text(),
              "Декларация за 2024 год — не позднее 25.04.2025.");

    const QString path = dir.filePath("files/nalog.xlsx");
    child<QToolButton>(page, "btPrintNalog")->click();
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(shell.opened, QStringList{path});
    ASSERT_GT(QFileInfo(path).size(), 0);
    const QJsonArray book = readWorkbook(path);
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book.at(0).toObject().value("title").toString(), "Расчет налога");
    EXPECT_EQ(book.at(1).toObject().value("title").toString(), "Показатели декларации");
    EXPECT_EQ(cell(book, 0, "A2").toString(), "Расчет налога по УСН за 2024 год");
    EXPECT_EQ(cell(book, 0, "A1").toString(), "ИП Иванов Иван Иванович");
    EXPECT_EQ(cell(book, 0, "A6").toString(), "I квартал");
    EXPECT_EQ(cell(book, 0, "M7").toDouble(), 12000); // "К уплате" for the half-year
    EXPECT_EQ(cell(book, 0, "O9").toString(), "28.04.2025");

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
