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
    return qBound(2020, today.year(), 2099);
}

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

QString bookSaveSql(int id) {
    QStringList l;
    if (id < 1) {
        l << QStringLiteral("insert into S_YEAR")
          << QStringLiteral("(NAME, YEAR, DATE, R1S030, G020, S020, G030, S030, G040, S040, G050, S050,")
          << QStringLiteral("G060, S060, G070, S070, G080, S080, G090, S090, G100, S100, G110, S110,")
          << QStringLiteral("SUBRF, OKATO, DATE_S, DATE_E, OPB, DEFLT, PATENT)") << QStringLiteral("VALUES")
          << QStringLiteral("(:fNAME, :fYEAR, :fDATE, :fR1S030, :fG020, :fS020, :fG030, :fS030,")
          << QStringLiteral(":fG040, :fS040, :fG050, :fS050, :fG060, :fS060, :fG070, :fS070,")
          << QStringLiteral(":fG080, :fS080, :fG090, :fS090, :fG100, :fS100, :fG110, :fS110,")
          << QStringLiteral(":fSUBRF, :fOKATO, :fDATE_S, :fDATE_E, :fOPB, :fDEFLT, :fPATENT)");
    } else {
        l << QStringLiteral("UPDATE S_YEAR SET")
          << QStringLiteral("NAME=:fNAME, YEAR=:fYEAR, DATE=:fDATE, R1S030=:fR1S030,")
          << QStringLiteral("G020=:fG020, S020=:fS020, G030=:fG030, S030=:fS030, G040=:fG040, S040=:fS040,")
          << QStringLiteral("G050=:fG050, S050=:fS050, G060=:fG060, S060=:fS060, G070=:fG070, S070=:fS070,")
          << QStringLiteral("G080=:fG080, S080=:fS080, G090=:fG090, S090=:fS090, G100=:fG100, S100=:fS100,")
          << QStringLiteral("G110=:fG110, S110=:fS110, SUBRF=:fSUBRF, OKATO=:fOKATO, DATE_S=:fDATE_S,")
          << QStringLiteral("DATE_E=:fDATE_E, OPB=:fOPB, DEFLT=:fDEFLT, PATENT=:fPATENT")
          << QStringLiteral("WHERE ID=") + QString::number(id);
    }
    return l.join(QLatin1Char('\n'));
}

bool saveBook(TDM& dm, int id, const BookRecord& b) {
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return false;
    }
    const auto tr = dm.transaction();
    if (b.deflt) {
        try {
            dm.execute(Statement(QStringLiteral("UPDATE S_YEAR SET DEFLT=null")));
        } catch (const std::exception& e) {
            dm.dialogs().showMessage(QStringLiteral("Ошибка БД [clear default/btnSaveClick\r\n") +
                                     errorText(e));
        }
    }
    Statement q(bookSaveSql(id));
    q.setParam(QStringLiteral("fNAME"), b.name.trimmed());
    q.setParam(QStringLiteral("fYEAR"), b.year);
    q.setParam(QStringLiteral("fDATE"), b.date);
    q.setParam(QStringLiteral("fR1S030"), b.r1s030.toDouble());
    for (int i = 0; i < 10; ++i) {
        q.setParam(QStringLiteral("fG") + num(bookLine(i)), b.g[i]);
        q.setParam(QStringLiteral("fS") + num(bookLine(i)), b.s[i].toDouble());
    }
    q.setParam(QStringLiteral("fSUBRF"), b.subrf.trimmed());
    q.setParam(QStringLiteral("fOKATO"), b.okato.trimmed());
    q.setParam(QStringLiteral("fDATE_S"), b.dateS);
    q.setParam(QStringLiteral("fDATE_E"), b.dateE);
    q.setParam(QStringLiteral("fOPB"), b.opb.toDouble());
    q.setParam(QStringLiteral("fDEFLT"), b.deflt ? QStringLiteral("*") : QString());
    q.setParam(QStringLiteral("fPATENT"), b.patent.trimmed());
    dm.execute(q);
    tr->commit();
    return true;
}
