#include "StatementImport.h"

#include <QHash>

#include "DataM.h"
#include "Functions.h"
#include "Job.h"
#include "PreparedStatement.h"

namespace {

// The register's duplicate check, compiled once per import: a row of any book with this date,
// amount and type, any of up to three client texts, and this document number when there is one.
// DATE and SUMM lead the KNIGA_DATE_SUMM index.
class DuplicateCheck {
public:
    explicit DuplicateCheck(TDM& dm) : withNum_(dm.prepare(sql(true))), withoutNum_(dm.prepare(sql(false))) {}

    bool exists(const QString& date, const QString& num, const QString& summ, const QString (&clients)[3],
                const QString& type) {
        PreparedStatement& q = num.isEmpty() ? *withoutNum_ : *withNum_;
        q.bind(QStringLiteral("fDATE"), date);
        if (!num.isEmpty()) q.bind(QStringLiteral("fDOC_NUM"), num);
        q.bind(QStringLiteral("fSUMM"), summ);
        q.bind(QStringLiteral("fCLIENT1"), clients[0]);
        q.bind(QStringLiteral("fCLIENT2"), clients[1]);
        q.bind(QStringLiteral("fCLIENT3"), clients[2]);
        q.bind(QStringLiteral("fTYPE"), type);
        return q.firstText().has_value();
    }

private:
    static QString sql(bool withNum) {
        return QStringLiteral("SELECT 1 FROM KNIGA WHERE DATE = :fDATE AND SUMM = :fSUMM AND TYPE = :fTYPE "
                              "AND CLIENT IN (:fCLIENT1, :fCLIENT2, :fCLIENT3)") +
               (withNum ? QStringLiteral(" AND DOC_NUM = :fDOC_NUM") : QString()) +
               QStringLiteral(" LIMIT 1");
    }

    std::unique_ptr<PreparedStatement> withNum_;
    std::unique_ptr<PreparedStatement> withoutNum_;
};

} // namespace

QList<KnigaRow> newKnigaRows(TDM& dm, const BankStatement& statement, JobProgress* progress) {
    QList<KnigaRow> rows;
    if (progress) progress->stage(1, 2, statement.entries.size());
    DuplicateCheck duplicate(dm);
    const auto clientQuery = dm.prepare(
        QStringLiteral("SELECT NIK FROM S_CLIENT WHERE INN = :fINN AND NIK IS NOT NULL ORDER BY ID LIMIT 1"));
    // The client book does not change during an import; one look-up per INN is enough.
    QHash<QString, QString> clientByInn;
    for (const StatementEntry& e : statement.entries) {
        if (progress) progress->step();
        QString client;
        if (e.byInn && !e.inn.trimmed().isEmpty()) {
            auto it = clientByInn.constFind(e.inn);
            if (it == clientByInn.constEnd()) {
                clientQuery->bind(QStringLiteral("fINN"), e.inn);
                it = clientByInn.insert(e.inn, clientQuery->firstText().value_or(QString()).trimmed());
            }
            client = *it;
        }
        if (client.isEmpty()) client = e.nameLine.trimmed();

        const QString date = dateToIso(e.date);
        const QString num = e.docNum.value_or(QString());
        // A document imported before its client had this INN in the book was stored under the
        // bank's name text: as the file writes it, or trimmed as this import stores it.
        if (duplicate.exists(date, num, e.summ, {client, e.nameLine, e.nameLine.trimmed()}, e.type)) continue;

        rows << KnigaRow{getDatePart(4, e.date), e.type, client, date, e.docNum, e.summ, e.purpose};
    }
    return rows;
}

int bookYear(TDM& dm, int idYEAR) {
    const auto q = dm.prepare(QStringLiteral("SELECT YEAR FROM S_YEAR WHERE ID = :fID"));
    q->bind(QStringLiteral("fID"), idYEAR);
    return q->firstText().value_or(QString()).toInt();
}

void writeKnigaRows(TDM& dm, const QList<KnigaRow>& rows, int idYEAR, JobProgress* progress) {
    if (progress) progress->stage(0, 1, rows.size());
    const auto transaction = dm.transaction();
    const auto prepared =
        dm.prepare(QStringLiteral("INSERT INTO KNIGA (YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, "
                                  "OSNOV) VALUES (:fYEAR_ID, :fKV, :fTYPE, :fCLIENT, :fDATE, "
                                  ":fDOC_NUM, :fSUMM, :fOSNOV)"));
    PreparedStatement& insert = *prepared;
    insert.bind(QStringLiteral("fYEAR_ID"), idYEAR);
    for (const KnigaRow& r : rows) {
        if (progress) progress->step();
        insert.bind(QStringLiteral("fKV"), r.kv);
        insert.bind(QStringLiteral("fTYPE"), r.type);
        insert.bind(QStringLiteral("fCLIENT"), r.client);
        insert.bind(QStringLiteral("fDATE"), r.date);
        insert.bind(QStringLiteral("fDOC_NUM"), r.docNum ? QVariant(*r.docNum) : QVariant());
        insert.bind(QStringLiteral("fSUMM"), r.summ);
        insert.bind(QStringLiteral("fOSNOV"), r.osnov);
        insert.execute();
    }
    transaction->commit();
}
