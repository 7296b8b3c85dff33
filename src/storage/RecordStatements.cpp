/*
 * Builds the INSERT or UPDATE texts, with their parameters, that save one record of each kind;
 * nothing is executed here. The id decides the form: without a stored row it is an INSERT,
 * otherwise an UPDATE of that row. Both forms use the same parameter names, "f" plus the column
 * name, so one block of setParam calls serves both. keepUntouchedColumns() depends on that naming
 * when it cuts a finished UPDATE down to the columns that changed.
 */
#include "RecordStatements.h"

#include <QStringList>

#include "Functions.h"
#include "Statement.h"

namespace {

// The tax-base mark goes in as the text "1"/"0"; the column's affinity makes it a number.
QString uchetText(bool uchet) {
    return uchet ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing date goes in as a literal text and not as a null QVariant, so the parameter is a text
// either way.
QString optionalIso(const std::optional<QDate>& d) {
    return d ? dateToIso(*d) : QStringLiteral("");
}

// The id is written into the SQL as a number instead of bound. A parameter for it would be taken
// for a column by keepUntouchedColumns().
void addUpdateTail(Statement& q, int idDBrow) {
    q.add(QStringLiteral("WHERE ID=") + QString::number(idDBrow));
}

// Pads to three digits, as the column names need: 20 gives "020" and 110 stays "110".
QString num(int line) {
    return QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
}

} // namespace

// Fills q for one KNIGA row, replacing what it held. A new column has to be added in four places:
// the insert's column list, its VALUES list, the UPDATE list and the setParam calls. A name
// present in the SQL but never set makes the query throw when it binds its parameters.
void prepareDohodSave(Statement& q, int idDBrow, const DohodValues& v) {
    q.clear();
    if (idDBrow <= 0) {
        q.add(QStringLiteral("insert into KNIGA"));
        q.add(QStringLiteral("(YEAR_ID, KV, TYPE, CLIENT, OPER, DATE, DOC_NUM, SUMM, OSNOV, UCHET)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral(
            "(:fYEAR_ID, :fKV, :fTYPE, :fCLIENT, :fOPER, :fDATE, :fDOC_NUM, :fSUMM, :fOSNOV, :fUCHET)"));
    } else {
        q.add(QStringLiteral("UPDATE KNIGA SET"));
        q.add(QStringLiteral("YEAR_ID=:fYEAR_ID, KV=:fKV, TYPE=:fTYPE, CLIENT=:fCLIENT, OPER=:fOPER,"));
        q.add(QStringLiteral("DATE=:fDATE, DOC_NUM=:fDOC_NUM, SUMM=:fSUMM, OSNOV=:fOSNOV, UCHET=:fUCHET"));
        addUpdateTail(q, idDBrow);
    }
    q.setParam(QStringLiteral("fYEAR_ID"), v.yearId);
    q.setParam(QStringLiteral("fKV"), v.kv);
    // A new row always gets "+" or "-", even if no type was chosen: income false then gives "-".
    // An existing row without a chosen type gets a null QVariant, so saving does not invent a type
    // for it.
    if (v.typeChosen || idDBrow <= 0)
        q.setParam(QStringLiteral("fTYPE"), v.income ? QStringLiteral("+") : QStringLiteral("-"));
    else
        q.setParam(QStringLiteral("fTYPE"), QVariant());
    q.setParam(QStringLiteral("fCLIENT"), v.client);
    q.setParam(QStringLiteral("fOPER"), v.oper);
    q.setParam(QStringLiteral("fDATE"), dateToIso(v.date));
    q.setParam(QStringLiteral("fDOC_NUM"), v.docNum);
    // Bound as a real number. On reading, Field::asMoney() rounds a real to ten-thousandths, so
    // 200.5 comes back as exactly 2005000 units.
    q.setParam(QStringLiteral("fSUMM"), v.summ.toDouble());
    q.setParam(QStringLiteral("fOSNOV"), v.osnov);
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// Fills q for one OSNMA row by the same scheme: id 0 or below inserts, a positive id updates.
void prepareAktivSave(Statement& q, int idDBrow, const AktivValues& v) {
    q.clear();
    if (idDBrow <= 0) {
        q.add(QStringLiteral("insert into OSNMA"));
        q.add(QStringLiteral("(YEAR_ID, KV, NAME, DATE_PAY, DATE_REG, DATE_USE, STOIM,"));
        q.add(QStringLiteral("SROK, OSTAT, KVA, DOL_PER, DOL_KVA, SUM_KVA, SUM_PER,"));
        q.add(QStringLiteral("SUM_PRED, SUM_POSL, DATE_REA, TYPE, UCHET)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral("(:fYEAR_ID, :fKV, :fNAME, :fDATE_PAY, :fDATE_REG, :fDATE_USE, :fSTOIM,"));
        q.add(QStringLiteral(":fSROK, :fOSTAT, :fKVA, :fDOL_PER, :fDOL_KVA, :fSUM_KVA, :fSUM_PER,"));
        q.add(QStringLiteral(":fSUM_PRED, :fSUM_POSL, :fDATE_REA, :fTYPE, :fUCHET)"));
    } else {
        q.add(QStringLiteral("UPDATE OSNMA SET"));
        q.add(QStringLiteral("YEAR_ID=:fYEAR_ID, KV=:fKV, NAME=:fNAME, DATE_PAY=:fDATE_PAY,"));
        q.add(QStringLiteral("DATE_REG=:fDATE_REG, DATE_USE=:fDATE_USE, STOIM=:fSTOIM,"));
        q.add(QStringLiteral("SROK=:fSROK, OSTAT=:fOSTAT, KVA=:fKVA, DOL_PER=:fDOL_PER,"));
        q.add(QStringLiteral("DOL_KVA=:fDOL_KVA, SUM_KVA=:fSUM_KVA, SUM_PER=:fSUM_PER,"));
        q.add(QStringLiteral("SUM_PRED=:fSUM_PRED, SUM_POSL=:fSUM_POSL,"));
        q.add(QStringLiteral("DATE_REA=:fDATE_REA, TYPE=:fTYPE, UCHET=:fUCHET"));
        addUpdateTail(q, idDBrow);
    }
    q.setParam(QStringLiteral("fYEAR_ID"), v.yearId);
    q.setParam(QStringLiteral("fKV"), v.kv);
    q.setParam(QStringLiteral("fNAME"), v.name);
    q.setParam(QStringLiteral("fDATE_PAY"), dateToIso(v.datePay));
    // DATE_REG, DATE_USE and DATE_REA may be missing and go through optionalIso(); DATE_PAY is
    // required.
    q.setParam(QStringLiteral("fDATE_REG"), optionalIso(v.dateReg));
    q.setParam(QStringLiteral("fDATE_USE"), optionalIso(v.dateUse));
    q.setParam(QStringLiteral("fSTOIM"), v.stoim.toDouble());
    q.setParam(QStringLiteral("fSROK"), v.srok);
    q.setParam(QStringLiteral("fOSTAT"), v.ostat.toDouble());
    q.setParam(QStringLiteral("fKVA"), v.kva);
    q.setParam(QStringLiteral("fDOL_PER"), v.dolPer);
    q.setParam(QStringLiteral("fDOL_KVA"), v.dolKva);
    q.setParam(QStringLiteral("fSUM_KVA"), v.sumKva);
    q.setParam(QStringLiteral("fSUM_PER"), v.sumPer);
    q.setParam(QStringLiteral("fSUM_PRED"), v.sumPred.toDouble());
    q.setParam(QStringLiteral("fSUM_POSL"), v.sumPosl);
    q.setParam(QStringLiteral("fDATE_REA"), optionalIso(v.dateRea));
    // Fixed for this table; the record has no say in it, so an UPDATE writes "-" over whatever the
    // row had.
    q.setParam(QStringLiteral("fTYPE"), QStringLiteral("-"));
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// Fills q for one TORG row. PERIOD is taken from the record as it is, unlike in
// prepareVznosSave(), which makes it from a year.
void prepareTorgSave(Statement& q, int idDBrow, const TorgValues& v) {
    q.clear();
    if (idDBrow <= 0) {
        q.add(QStringLiteral("insert into TORG"));
        q.add(QStringLiteral("(YEAR_ID, KV, TYPE, PERIOD, DATE, DOC_NUM, SUMM, UCHET)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral("(:fYEAR_ID, :fKV, :fTYPE, :fPERIOD, :fDATE, :fDOC_NUM, :fSUMM, :fUCHET)"));
    } else {
        q.add(QStringLiteral("UPDATE TORG SET"));
        q.add(QStringLiteral("YEAR_ID=:fYEAR_ID, KV=:fKV, TYPE=:fTYPE, PERIOD=:fPERIOD,"));
        q.add(QStringLiteral("DATE=:fDATE, DOC_NUM=:fDOC_NUM, SUMM=:fSUMM, UCHET=:fUCHET"));
        addUpdateTail(q, idDBrow);
    }
    q.setParam(QStringLiteral("fYEAR_ID"), v.yearId);
    q.setParam(QStringLiteral("fKV"), v.kv);
    // Fixed here too, for new and existing rows alike.
    q.setParam(QStringLiteral("fTYPE"), QStringLiteral("-"));
    q.setParam(QStringLiteral("fPERIOD"), v.period);
    q.setParam(QStringLiteral("fDATE"), dateToIso(v.date));
    q.setParam(QStringLiteral("fDOC_NUM"), v.docNum);
    q.setParam(QStringLiteral("fSUMM"), v.summ.toDouble());
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// Fills q for one OPS row. The table has a column of the same name, OPS, and that column receives
// the amount.
void prepareVznosSave(Statement& q, int idDBrow, const VznosValues& v) {
    q.clear();
    if (idDBrow <= 0) {
        q.add(QStringLiteral("insert into OPS"));
        q.add(QStringLiteral("(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, TYPE, OPS, UCHET)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral("(:fYEAR_ID, :fKV, :fDATE, :fDOC_NUM, :fPERIOD, :fTYPE, :fOPS, :fUCHET)"));
    } else {
        q.add(QStringLiteral("UPDATE OPS SET"));
        q.add(QStringLiteral("YEAR_ID=:fYEAR_ID, KV=:fKV, DATE=:fDATE, DOC_NUM=:fDOC_NUM, PERIOD=:fPERIOD,"));
        q.add(QStringLiteral("TYPE=:fTYPE, OPS=:fOPS, UCHET=:fUCHET"));
        addUpdateTail(q, idDBrow);
    }
    q.setParam(QStringLiteral("fYEAR_ID"), v.yearId);
    q.setParam(QStringLiteral("fKV"), v.kv);
    q.setParam(QStringLiteral("fDATE"), dateToIso(v.date));
    q.setParam(QStringLiteral("fDOC_NUM"), v.docNum);
    // The year is turned into text first, so 2024 is stored through the parameter as "2024".
    q.setParam(QStringLiteral("fPERIOD"), QString::number(v.forYear));
    // Here TYPE comes from the record, not from a fixed mark as in the TORG and OSNMA statements.
    q.setParam(QStringLiteral("fTYPE"), v.kind);
    q.setParam(QStringLiteral("fOPS"), v.amount.toDouble());
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}
// Rewrites an UPDATE prepared above so that it sets only the columns whose values differ from
// asLoaded, whose keys are parameter names such as "fSUMM". If only the sum of row 7 in KNIGA
// changed, the result is UPDATE KNIGA SET SUMM=:fSUMM WHERE ID=7. It always writes an UPDATE by
// ID, so it suits neither a new record nor the S_ORG statement, which finds its row by rowid.
void keepUntouchedColumns(Statement& q, const QString& table, int id,
                          const QHash<QString, QVariant>& asLoaded) {
    // A copy, because q is cleared below and then receives only the changed parameters.
    const QHash<QString, QVariant> params = q.params();
    QStringList names = params.keys();
    // QHash has no fixed order; sorting gives the same SQL text for the same set of changed
    // columns.
    names.sort();
    QStringList sets;
    q.clear();
    for (const QString& name : names) {
        const auto was = asLoaded.constFind(name);
        // A column missing from asLoaded counts as changed and is written.
        if (was != asLoaded.cend() && *was == params.value(name)) continue;
        // Parameters are named ":f" + column.
        sets << name.mid(1) + QStringLiteral("=:") + name;
        q.setParam(name, params.value(name));
    }
    // With nothing changed q stays cleared, with no UPDATE in it. Query::execute() runs nothing
    // for an empty text and returns 0, whereas Query::open() and PreparedStatement throw on one.
    if (sets.isEmpty()) return;
    q.add(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET"));
    q.add(sets.join(QStringLiteral(", ")));
    q.add(QStringLiteral("WHERE ID=") + QString::number(id));
}

// Returns a fresh statement for one S_YEAR row instead of filling the caller's. An id below 1
// inserts, any other updates that row.
Statement bookSaveStatement(int id, const BookRecord& b) {
    Statement q;
    if (id < 1) {
        q.add(QStringLiteral("insert into S_YEAR"));
        q.add(QStringLiteral("(NAME, YEAR, DATE, R1S030, G020, S020, G030, S030, G040, S040, G050, S050,"));
        q.add(QStringLiteral("G060, S060, G070, S070, G080, S080, G090, S090, G100, S100, G110, S110,"));
        q.add(QStringLiteral("SUBRF, OKATO, DATE_S, DATE_E, OPB, DEFLT, PATENT)"));
        q.add(QStringLiteral("VALUES"));
        q.add(QStringLiteral("(:fNAME, :fYEAR, :fDATE, :fR1S030, :fG020, :fS020, :fG030, :fS030,"));
        q.add(QStringLiteral(":fG040, :fS040, :fG050, :fS050, :fG060, :fS060, :fG070, :fS070,"));
        q.add(QStringLiteral(":fG080, :fS080, :fG090, :fS090, :fG100, :fS100, :fG110, :fS110,"));
        q.add(QStringLiteral(":fSUBRF, :fOKATO, :fDATE_S, :fDATE_E, :fOPB, :fDEFLT, :fPATENT)"));
    } else {
        q.add(QStringLiteral("UPDATE S_YEAR SET"));
        q.add(QStringLiteral("NAME=:fNAME, YEAR=:fYEAR, DATE=:fDATE, R1S030=:fR1S030,"));
        q.add(
            QStringLiteral("G020=:fG020, S020=:fS020, G030=:fG030, S030=:fS030, G040=:fG040, S040=:fS040,"));
        q.add(
            QStringLiteral("G050=:fG050, S050=:fS050, G060=:fG060, S060=:fS060, G070=:fG070, S070=:fS070,"));
        q.add(
            QStringLiteral("G080=:fG080, S080=:fS080, G090=:fG090, S090=:fS090, G100=:fG100, S100=:fS100,"));
        q.add(QStringLiteral("G110=:fG110, S110=:fS110, SUBRF=:fSUBRF, OKATO=:fOKATO, DATE_S=:fDATE_S,"));
        q.add(QStringLiteral("DATE_E=:fDATE_E, OPB=:fOPB, DEFLT=:fDEFLT, PATENT=:fPATENT"));
        addUpdateTail(q, id);
    }
    // The name, SUBRF, OKATO and PATENT lose their outer blanks on saving; the dates are passed on
    // unchanged.
    q.setParam(QStringLiteral("fNAME"), b.name.trimmed());
    q.setParam(QStringLiteral("fYEAR"), b.year);
    q.setParam(QStringLiteral("fDATE"), b.date);
    q.setParam(QStringLiteral("fR1S030"), b.r1s030.toDouble());
    // Ten pairs of parameters with built names: a bookLine() value of 20 gives fG020 and fS020.
    // The names must match G020 to G110 and S020 to S110 in the SQL above, or binding throws for
    // the one left unset.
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
    return q;
}

// Builds the save of one S_ORG row. The row is addressed by SQLite's rowid, and it is the presence
// of the optional that selects the UPDATE, not its value, so a rowid of 0 would update too.
Statement orgSaveStatement(const std::optional<qint64>& rowid, const OrgRecord& r) {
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
    // The seven fields go in exactly as the record holds them, without trimming, unlike the texts
    // in bookSaveStatement().
    q.setParam(QStringLiteral("fTYPE"), r.type);
    q.setParam(QStringLiteral("fNAME"), r.name);
    q.setParam(QStringLiteral("fINN"), r.inn);
    q.setParam(QStringLiteral("fKPP"), r.kpp);
    q.setParam(QStringLiteral("fOKPO"), r.okpo);
    q.setParam(QStringLiteral("fADRES"), r.adres);
    q.setParam(QStringLiteral("fBANK"), r.bank);
    return q;
}
