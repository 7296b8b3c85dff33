// A year of 3 000 records with the texts that are hard to fit (long Cyrillic words, many short
// words, line breaks, long client names) prints without a cut row: every book and the register
// printout are laid out by tests/reports/check_row_fit.py, which measures with FreeType and the
// fonts LibreOffice prints with, independently of the program's own width table.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "Functions.h"
#include "ReportTestSupport.h"

namespace {

QJsonObject checkRowFit(const QString& path) {
    QProcess py;
    py.start(QStringLiteral(BUKHTON_PYTHON),
             {QStringLiteral(BUKHTON_REPORTS_TEST_DIR "/check_row_fit.py"), path});
    py.waitForFinished(600000);
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// BUKHTON_KEEP_REPORTS=<folder> keeps the workbooks for printing and looking at them.
void keep(const QString& produced, const QString& name) {
    const QString dir = qEnvironmentVariable("BUKHTON_KEEP_REPORTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QFile::remove(dir + "/" + name);
    QFile::copy(produced, dir + "/" + name);
}

QStringList cutCells(const QJsonObject& check) {
    QStringList out;
    for (const QJsonValue& v : check.value("cut").toArray())
        out << v.toString();
    return out;
}

const QStringList kWords = {"и",
                            "в",
                            "по",
                            "за",
                            "от",
                            "на",
                            "договору",
                            "поставки",
                            "электрооборудования",
                            "высокопроизводительного",
                            "ремонтно-строительных",
                            "работ",
                            "№ 2024/117-ЭО",
                            "оплата",
                            "счёт-фактура",
                            "услуги",
                            "аренда",
                            "Ш",
                            "частичная",
                            "предоплата"};
const QStringList kClients = {"ООО «Северо-Западная энергосбытовая компания»", "ИП Иванов", "АО «Ромашка»",
                              "Индивидуальный предприниматель Константинопольская Александра Вячеславовна"};

// Deterministic texts: the i-th record's basis.
QString basis(int i) {
    if (i % 97 == 0) return QString(70, u'ш'); // one word wider than the column
    if (i % 31 == 0) return "Счёт 1\r\nСчёт 2\r\nСчёт 3\r\nакт сверки";
    QStringList words;
    const int n = 3 + (i * 7) % 40;
    for (int k = 0; k < n; ++k)
        words << kWords[(i * 13 + k * 5) % kWords.size()];
    return words.join(' ');
}

} // namespace

TEST(PrintFit, ThreeThousandRecordYearPrintsWithoutCutRows) {
    ReportProgram p;
    setOrg(p, "ip");
    p.setBook("DATE='15.01.2024', R1S030=0, PATENT='1234567890', DATE_S='01.01.2024', DATE_E='31.12.2024'");
    for (int c = 0; c < kClients.size(); ++c)
        p.addClient(QString("c%1").arg(c), kClients[c]);
    p.addOper("sale", "Реализация товаров собственного производства");
    p.addOper("buy", "Приобретение материалов");

    // The printed grid shows each client's full name where the register shows its short name, and
    // totals larger than the year's: wider columns than the real register's.
    QList<QStringList> rows;
    p.exec("BEGIN");
    int quarter = 0;
    for (int i = 0; i < 3000; ++i) {
        const int month = i * 12 / 3000 + 1, kv = (month - 1) / 3 + 1;
        const QString date =
            QString("2024-%1-%2").arg(month, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0'));
        const bool income = i % 3 != 0;
        const QString doc = i % 11 == 0 ? QString("ПП-%1/2024-ЭО-длинный-номер").arg(i) : QString::number(i);
        const QString summ = QString::number((i % 997) * 1234.5 + 0.25, 'f', 2);
        const QString client = QString("c%1").arg(i % kClients.size());
        p.addKniga(p.year, kv, income ? "+" : "-", date, summ, client, income ? "sale" : "buy", basis(i),
                   doc);
        if (kv != quarter) {
            quarter = kv;
            rows.append({"", "", QString("%1 квартал").arg(kv)});
        }
        const QString shown = QString(summ).replace('.', ',');
        rows.append({QString::number(i + 1), "1", isoToDisplayDate(date) + ", " + doc,
                     kClients[i % kClients.size()], income ? "sale" : "buy", "", income ? shown : "",
                     income ? "" : shown, basis(i)});
    }
    p.addAsset({"Линия высокопроизводительного электрооборудования для ремонтно-строительных работ", "2",
                "2024-05-15", "", "2024-06-01", "1200000", "5", "0", "3", "100", "33.33", "400000", "1200000",
                "0", "0", ""});
    p.exec("COMMIT");
    const auto grid = registerGrid(dohodRegister(), rows);
    const auto totals =
        registerGrid(dohodRegister(),
                     {{"", "", "", "", "Итоги:", "", "1 234 567 890,50 ₽", "987 654,25 ₽", ""}}, true);

    CreateKudirUsn(p.env, true);
    keep(p.kudirPath(), "big_usn.xlsx");
    EXPECT_EQ(cutCells(checkRowFit(p.kudirPath())), QStringList());
    CreateKudirEsn(p.env);
    keep(p.kudirPath(), "big_esn.xlsx");
    EXPECT_EQ(cutCells(checkRowFit(p.kudirPath())), QStringList());
    CreateKudirPsn(p.env);
    EXPECT_EQ(cutCells(checkRowFit(p.kudirPath())), QStringList());

    CreateXLSXlist(p.env, *grid, *totals, 0);
    keep(p.docsPath(), "big_docs.xlsx");
    ASSERT_EQ(p.dialogs.messages, QStringList());
    const QJsonObject list = checkRowFit(p.docsPath());
    EXPECT_EQ(cutCells(list), QStringList());
    const QJsonObject scales = list.value("scales").toObject();
    ASSERT_EQ(scales.size(), 1);
    EXPECT_GE(scales.begin()->toDouble(), 70);

    // Money as numbers in the money format, the totals too.
    const ReadBook out = ReadBook::read(p.docsPath(), true);
    const int totalsRow = 6 + grid->rowCount() + 1;
    for (const QString& ref :
         {QString("F8"), QString("G7"), QString("F%1").arg(totalsRow), QString("G%1").arg(totalsRow)}) {
        EXPECT_EQ(out.kind(0, ref), "n") << ref.toStdString();
        EXPECT_EQ(out.style(0, ref).value("fmt").toString(), "#,##0.00") << ref.toStdString();
    }
    EXPECT_DOUBLE_EQ(out.number(0, QString("F%1").arg(totalsRow)), 1234567890.5);
    EXPECT_DOUBLE_EQ(out.number(0, QString("G%1").arg(totalsRow)), 987654.25);
    // A wrapping row carries its height: row 7, the first record, whose basis is one word wider
    // than its column.
    EXPECT_GT(out.rowHeight(0, 7), 2 * 12);
}
