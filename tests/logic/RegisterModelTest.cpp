#include <gtest/gtest.h>

#include <numeric>

#include <QTemporaryDir>

#include "DataM.h"
#include "Dialogs.h"
#include "RegisterLayout.h"
#include "RegisterModel.h"

namespace {

class SilentDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override { messages << text; }
    bool confirm(const QString&) override { return false; }
    bool offer(const QString&, const QString&) override { return false; }
    Answer ask(const QString&) override { return Answer::No; }
    QStringList messages;
};

// The income register of a real file: what the printout and the painting read from the grid's roles.
class RegisterModelRoles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        dm.createDB(dir.path() + QStringLiteral("/"), QStringLiteral("r.db"));
        dm.connect(dir.path() + QStringLiteral("/r.db"));
        dm.execute(Statement(QStringLiteral("INSERT INTO S_YEAR(NAME, YEAR, DEFLT) VALUES('К', 2024, '*')")));
    }
    void add(int kv, const char* type, const char* summ) {
        dm.execute(Statement(QStringLiteral("INSERT INTO KNIGA(YEAR_ID, KV, TYPE, DATE, SUMM) VALUES(1, %1, "
                                            "'%2', '2024-01-10', %3)")
                                 .arg(kv)
                                 .arg(QLatin1String(type), QLatin1String(summ))));
    }
    QTemporaryDir dir;
    SilentDialogs dialogs;
    TDM dm{dialogs};
};

} // namespace

TEST_F(RegisterModelRoles, RowKindsColumnKindsAndExactAmounts) {
    const RegisterDesc& desc = dohodRegister();
    add(0, "+", "7");          // no quarter: above the first heading
    add(1, "+", "1000.12346"); // more decimals than a box gives: kept to the ten-thousandth
    add(1, "-", "0");          // a zero amount is an amount
    add(2, "+", "NULL");       // an income without an amount has none in either column
    add(2, "-", "-5.5");
    RegisterModel m(desc,
                    [&](const std::vector<qint64>& ids) -> Query& { return dm.registerRows(desc.sql, ids); });
    const RegisterKeys keys = dm.registerKeys(desc.sql, QString());
    std::vector<int> all(size_t(keys.size()));
    std::iota(all.begin(), all.end(), 0);
    m.show(keys, all);

    std::vector<int> kinds;
    for (int c = 0; c < m.columnCount(); ++c)
        kinds.push_back(m.headerData(c, Qt::Horizontal, StringGridModel::ColumnKindRole).toInt());
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 0, 0, 0, StringGridModel::MarkColumn,
                                       StringGridModel::MoneyColumn, StringGridModel::MoneyColumn, 0}));

    // Rows: the quarterless record, "1 квартал", two records, "2 квартал", two records.
    struct Row {
        int kind;
        QVariant income, expense;
    };
    const QVariant none;
    const Row rows[] = {
        {StringGridModel::RecordRow, QStringLiteral("7"), none},
        {StringGridModel::HeadingRow, none, none},
        {StringGridModel::RecordRow, QStringLiteral("1000.1235"), none},
        {StringGridModel::RecordRow, none, QStringLiteral("0")},
        {StringGridModel::HeadingRow, none, none},
        {StringGridModel::RecordRow, none, none},
        {StringGridModel::RecordRow, none, QStringLiteral("-5.5")},
    };
    ASSERT_EQ(m.rowCount(), int(std::size(rows)));
    for (int r = 0; r < m.rowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m.data(m.index(r, 1), StringGridModel::RowKindRole).toInt(), rows[r].kind);
        EXPECT_EQ(m.data(m.index(r, 6), StringGridModel::AmountRole), rows[r].income);
        EXPECT_EQ(m.data(m.index(r, 7), StringGridModel::AmountRole), rows[r].expense);
        EXPECT_FALSE(m.data(m.index(r, 8), StringGridModel::AmountRole).isValid());
    }

    // The totals grid carries the exact sums beside their currency texts.
    StringGridModel totals(int(desc.columns.size()));
    fillTotals(desc, registerTotals(desc, keys, all), totals);
    EXPECT_EQ(totals.data(totals.index(0, 6), StringGridModel::AmountRole),
              QVariant(QStringLiteral("1007.1235")));
    EXPECT_EQ(totals.data(totals.index(0, 7), StringGridModel::AmountRole), QVariant(QStringLiteral("-5.5")));
    EXPECT_FALSE(totals.data(totals.index(0, 4), StringGridModel::AmountRole).isValid());
    EXPECT_EQ(dialogs.messages, QStringList());
}

// Every register's money columns are the columns of its totals, so each money cell has its amount.
TEST(RegisterDescs, MoneyColumnsAreTheTotalsColumns) {
    for (const RegisterDesc* d : {&dohodRegister(), &aktivRegister(), &torgRegister(), &vznosRegister()}) {
        SCOPED_TRACE(d->name.toStdString());
        std::vector<int> money, totals;
        for (size_t c = 0; c < d->columns.size(); ++c)
            if (d->columns[c].kind == StringGridModel::MoneyColumn) money.push_back(int(c));
        for (const auto& t : d->totalsColumns)
            totals.push_back(t.first);
        std::sort(totals.begin(), totals.end());
        EXPECT_EQ(money, totals);
    }
}
