#include "StatementImport.h"

#include <QHash>

#include "DataM.h"
#include "Functions.h"
#include "PreparedStatement.h"

QList<KnigaRow> newKnigaRows(TDM& dm, const BankStatement& statement) {
    QList<KnigaRow> rows;
    // The client book does not change during an import; one look-up per INN is enough.
    QHash<QString, QString> clientByInn;
    for (const StatementEntry& e : statement.entries) {
        QString client;
        if (e.byInn) {
            auto it = clientByInn.constFind(e.inn);
            if (it == clientByInn.constEnd())
                it = clientByInn.insert(e.inn, dm.getClientByINN(e.inn, false).trimmed());
            client = *it;
        }
        if (client.isEmpty()) client = e.nameLine.trimmed();

        const QString date = dateToIso(e.date);
        const QString num = e.docNum.value_or(QString());
        if (dm.ifKnigaExistCheck(date, num, e.summ, client, e.type)) continue;
        // A document imported before its client had this INN in the book was stored under the
        // bank's name text: as the file writes it, or trimmed as this import stores it.
        if (e.nameLine != client && dm.ifKnigaExistCheck(date, num, e.summ, e.nameLine, e.type)) continue;
        const QString trimmedName = e.nameLine.trimmed();
        if (trimmedName != client && trimmedName != e.nameLine &&
            dm.ifKnigaExistCheck(date, num, e.summ, trimmedName, e.type))
            continue;

        rows << KnigaRow{getDatePart(4, e.date), e.type, client, date, e.docNum, e.summ, e.purpose};
    }
    return rows;
}

void writeKnigaRows(Database& db, const QList<KnigaRow>& rows, int idYEAR) {
    Transaction transaction(db);
    PreparedStatement insert(
        db, QStringLiteral("INSERT INTO KNIGA (YEAR_ID, KV, TYPE, CLIENT, DATE, DOC_NUM, SUMM, "
                           "OSNOV) VALUES (:fYEAR_ID, :fKV, :fTYPE, :fCLIENT, :fDATE, "
                           ":fDOC_NUM, :fSUMM, :fOSNOV)"));
    insert.bind(QStringLiteral("fYEAR_ID"), idYEAR);
    for (const KnigaRow& r : rows) {
        insert.bind(QStringLiteral("fKV"), r.kv);
        insert.bind(QStringLiteral("fTYPE"), r.type);
        insert.bind(QStringLiteral("fCLIENT"), r.client);
        insert.bind(QStringLiteral("fDATE"), r.date);
        insert.bind(QStringLiteral("fDOC_NUM"), r.docNum ? QVariant(*r.docNum) : QVariant());
        insert.bind(QStringLiteral("fSUMM"), r.summ);
        insert.bind(QStringLiteral("fOSNOV"), r.osnov);
        insert.execute();
    }
    transaction.commit();
}
