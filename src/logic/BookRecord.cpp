/*
 * Loads and saves one row of S_YEAR as a BookRecord and works out the year values a book card
 * starts from. Loading reads the row field by field, while saving leaves the SQL to TDM and only
 * adds the messages.
 */
#include "BookRecord.h"

#include <QStringList>

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"

namespace {

QString num(int line) {
    return QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
}

} // namespace

int newBookYear(const QDate& today) {
    // A clock set to 2019 proposes 2020, and one set to 2105 proposes 2099.
    return qBound(2020, today.year(), 2099);
}

// For 2024 the result runs from 2023 at index 0 down to 2014 at index 9.
std::array<int, 10> lossYears(int year) {
    std::array<int, 10> g{};
    for (int i = 0; i < 10; ++i)
        g[i] = year - (i + 1);
    return g;
}

QString firstDayOf(int year) {
    return QStringLiteral("01.01.") + QString::number(year);
}

BookRecord loadBook(TDM& dm, int id) {
    const TDM::Rows rows =
        dm.select(Statement(QStringLiteral("SELECT * FROM S_YEAR WHERE ID=") + QString::number(id)));
    const Query& q = *rows;
    auto text = [&](const char* col) { return q.field(QString::fromLatin1(col)).asString(); };
    auto money = [&](const QString& col) { return q.field(col).asMoney(); };
    BookRecord b;
    b.name = text("NAME");
    b.year = int(q.field(QStringLiteral("YEAR")).asInteger());
    b.date = text("DATE");
    b.r1s030 = money(QStringLiteral("R1S030"));
    // Index i ties a loss year to its amount: both come from columns with the same line number.
    for (int i = 0; i < 10; ++i) {
        b.g[i] = int(q.field(QStringLiteral("G") + num(bookLine(i))).asInteger());
        b.s[i] = money(QStringLiteral("S") + num(bookLine(i)));
    }
    b.subrf = text("SUBRF");
    b.okato = text("OKATO");
    b.dateS = text("DATE_S");
    b.dateE = text("DATE_E");
    b.opb = money(QStringLiteral("OPB"));
    b.deflt = text("DEFLT") == QLatin1String("*");
    b.patent = text("PATENT");
    return b;
}

bool saveBook(TDM& dm, int id, const BookRecord& b) {
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return false;
    }
    dm.saveBook(id, b, [&dm](const std::exception& e) {
        dm.dialogs().showMessage(QStringLiteral("Ошибка БД [clear default/btnSaveClick\r\n") + errorText(e));
    });
    // Reached also when only clearing the old mark failed; a failed write leaves by exception.
    return true;
}
