/*
 * Builds the insert and update statements for the tables KNIGA, OSNMA, TORG and OPS and binds
 * their values, leaving the running of them to the caller. Each prepare function clears the
 * statement, picks the form by the row ID, and then sets one list of parameters that serves both
 * forms. A new column therefore has to appear in the insert's column list, at the same place in
 * its VALUES list, in the update and among the parameters. Money is converted to double on
 * binding.
 */
#include "RecordStatements.h"

#include "Functions.h"
#include "Statement.h"

namespace {

// The tax-base mark goes in as the text "1"/"0"; the column's affinity makes it a number.
QString uchetText(bool uchet) {
    return uchet ? QStringLiteral("1") : QStringLiteral("0");
}

QString optionalIso(const std::optional<QDate>& d) {
    // A missing date is bound as an empty text rather than null, so a query for rows without the
    // date has to compare with ''.
    return d ? dateToIso(*d) : QStringLiteral("");
}

void addUpdateTail(Statement& q, int idDBrow) {
    // The ID is the one value written into the SQL text itself, as in "WHERE ID=7"; it is an int,
    // so only digits can come out. Without this line the update would change every row of the
    // table.
    q.add(QStringLiteral("WHERE ID=") + QString::number(idDBrow));
}

} // namespace

// On an insert TYPE comes from `income` even when typeChosen is false, so a new row gets "+" or
// "-" in any case.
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
    // Both forms above name the same ten parameters, so the bindings need no branch, apart from
    // the type's value.
    q.setParam(QStringLiteral("fYEAR_ID"), v.yearId);
    q.setParam(QStringLiteral("fKV"), v.kv);
    if (v.typeChosen || idDBrow <= 0)
        q.setParam(QStringLiteral("fTYPE"), v.income ? QStringLiteral("+") : QStringLiteral("-"));
    else
        q.setParam(QStringLiteral("fTYPE"), QVariant());
    q.setParam(QStringLiteral("fCLIENT"), v.client);
    q.setParam(QStringLiteral("fOPER"), v.oper);
    q.setParam(QStringLiteral("fDATE"), dateToIso(v.date));
    q.setParam(QStringLiteral("fDOC_NUM"), v.docNum);
    q.setParam(QStringLiteral("fSUMM"), v.summ.toDouble());
    q.setParam(QStringLiteral("fOSNOV"), v.osnov);
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// Stores the asset's values as they stand in `v` and calculates nothing, so the derived amounts
// must be filled in before the call.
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
    // The payment date is the one date here that is not optional; the other three go through
    // optionalIso.
    q.setParam(QStringLiteral("fDATE_PAY"), dateToIso(v.datePay));
    q.setParam(QStringLiteral("fDATE_REG"), optionalIso(v.dateReg));
    q.setParam(QStringLiteral("fDATE_USE"), optionalIso(v.dateUse));
    q.setParam(QStringLiteral("fSTOIM"), v.stoim.toDouble());
    q.setParam(QStringLiteral("fSROK"), v.srok);
    q.setParam(QStringLiteral("fOSTAT"), v.ostat.toDouble());
    q.setParam(QStringLiteral("fKVA"), v.kva);
    // The shares and derived amounts are already doubles and are bound unrounded: 100 per cent
    // spread over 3 quarters is stored as 33.333…, not 33.33.
    q.setParam(QStringLiteral("fDOL_PER"), v.dolPer);
    q.setParam(QStringLiteral("fDOL_KVA"), v.dolKva);
    q.setParam(QStringLiteral("fSUM_KVA"), v.sumKva);
    q.setParam(QStringLiteral("fSUM_PER"), v.sumPer);
    q.setParam(QStringLiteral("fSUM_PRED"), v.sumPred.toDouble());
    q.setParam(QStringLiteral("fSUM_POSL"), v.sumPosl);
    q.setParam(QStringLiteral("fDATE_REA"), optionalIso(v.dateRea));
    // An asset has no income flag in its values, so each row is written as an expense, by an
    // update as well.
    q.setParam(QStringLiteral("fTYPE"), QStringLiteral("-"));
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// Follows the same pattern for TORG, whose values hold neither a client nor an operation text.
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
    // The type is fixed here too, so an update overwrites whatever type the row had with "-".
    q.setParam(QStringLiteral("fTYPE"), QStringLiteral("-"));
    q.setParam(QStringLiteral("fPERIOD"), v.period);
    q.setParam(QStringLiteral("fDATE"), dateToIso(v.date));
    q.setParam(QStringLiteral("fDOC_NUM"), v.docNum);
    q.setParam(QStringLiteral("fSUMM"), v.summ.toDouble());
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}

// TYPE holds the kind of contribution here, not the "+" or "-" that the other three tables
// receive.
void prepareVznosSave(Statement& q, int idDBrow, const VznosValues& v) {
    q.clear();
    if (idDBrow <= 0) {
        // OPS is the name of both the table and its amount column, so the two uses in the SQL are
        // not interchangeable.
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
    // The year goes in as text, so 2024 is bound as "2024", a string like the PERIOD value bound
    // for TORG.
    q.setParam(QStringLiteral("fPERIOD"), QString::number(v.forYear));
    q.setParam(QStringLiteral("fTYPE"), v.kind);
    q.setParam(QStringLiteral("fOPS"), v.amount.toDouble());
    q.setParam(QStringLiteral("fUCHET"), uchetText(v.uchet));
}
