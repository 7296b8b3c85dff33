#include "OrgRecord.h"

#include "DataM.h"
#include "TaxIds.h"

QString orgTypeOf(int comboIndex) {
    return comboIndex == 0 ? QStringLiteral("ip") : QStringLiteral("ul");
}

QString orgRecordProblem(const OrgRecord& r) {
    const QString inn =
        innProblem(r.inn, r.type == QLatin1String("ip") ? InnOwner::SoleTrader : InnOwner::Company);
    return inn.isEmpty() ? kppProblem(r.kpp) : inn;
}

OrgRead readOrg(TDM& dm) {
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
