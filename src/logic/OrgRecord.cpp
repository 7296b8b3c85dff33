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

void writeOrg(TDM& dm, const std::optional<qint64>& rowid, const OrgRecord& r) {
    Statement q;
    if (rowid) {
        q.add(QStringLiteral("UPDATE S_ORG SET"));
        q.add(QStringLiteral("TYPE=:fTYPE, NAME=:fNAME, INN=:fINN, KPP=:fKPP, OKPO=:fOKPO, ADRES=:fADRES, "
                             "BANK=:fBANK"));
        q.add(QStringLiteral("WHERE rowid=") + QString::number(*rowid));
    } else {
        q.add(QStringLiteral("insert into S_ORG"));
        q.add(QStringLiteral("(TYPE, NAME, INN, KPP, OKPO, ADRES, BANK)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral("(:fTYPE, :fNAME, :fINN, :fKPP, :fOKPO, :fADRES, :fBANK)"));
    }
    q.setParam(QStringLiteral("fTYPE"), r.type);
    q.setParam(QStringLiteral("fNAME"), r.name);
    q.setParam(QStringLiteral("fINN"), r.inn);
    q.setParam(QStringLiteral("fKPP"), r.kpp);
    q.setParam(QStringLiteral("fOKPO"), r.okpo);
    q.setParam(QStringLiteral("fADRES"), r.adres);
    q.setParam(QStringLiteral("fBANK"), r.bank);
    dm.execute(q);
}
