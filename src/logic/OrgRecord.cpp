/*
 * Reads the organisation's row into an OrgRecord and checks or normalises the values its card
 * works with.
 */
#include "OrgRecord.h"

#include <QRegularExpression>

#include "DataM.h"
#include "TaxIds.h"

QString orgTypeOf(int comboIndex) {
    switch (comboIndex) {
    case 0:
        return QStringLiteral("ip");
    case 1:
        return QStringLiteral("ul");
    default:
        return {};
    }
}

QString orgRecordProblem(const OrgRecord& r) {
    // A type nobody chose would decide the contributions and deadlines of the books.
    if (r.type.isEmpty())
        return QStringLiteral("Выберите тип: индивидуальный предприниматель или юридическое лицо.");
    // Every type other than "ip" has its INN checked as a company's. The KPP is checked only once
    // the INN passes, so one problem is reported at a time.
    const QString inn =
        innProblem(r.inn, r.type == QLatin1String("ip") ? InnOwner::SoleTrader : InnOwner::Company);
    return inn.isEmpty() ? kppProblem(r.kpp) : inn;
}

OrgRead readOrg(TDM& dm) {
    // SQLite leaves rowid out of "*", so it is asked for by name and read below as field 0.
    const TDM::Rows rows = dm.select(Statement(QStringLiteral("SELECT rowid, * FROM S_ORG")));
    Query& q = *rows;
    OrgRead r;
    if (q.recordCount() == 0) return r;
    q.first();
    r.rowid = q.field(0).asInteger();
    auto text = [&](const char* col) { return q.field(QString::fromLatin1(col)).asString(); };
    r.record.type = text("TYPE");
    r.record.name = text("NAME");
    r.record.inn = text("INN");
    r.record.kpp = text("KPP");
    r.record.okpo = text("OKPO");
    r.record.adres = text("ADRES");
    r.record.bank = text("BANK");
    return r;
}

QString soleTraderName(const QString& name) {
    // "ИП Ромашка" and "ИП.Ромашка" both become "Ромашка", while "ИПОТЕКА" stays whole because a
    // blank, a point or the end must follow the prefix.
    static const QRegularExpression prefix(QStringLiteral("^\\s*ИП(\\s+|\\.\\s*|$)"));
    return QString(name).remove(prefix);
}
