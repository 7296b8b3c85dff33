/*
 * Builds and runs the SQL behind the card of one reference entry. The list mode picks a
 * SpravCardTable, and that value then steers the loading, the statement text and the saving; its
 * withInn decides in each whether the INN column takes part. Saving checks the connection first,
 * then the INN, and only then executes.
 */
#include "SpravCardLogic.h"

#include <QStringList>

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "TaxIds.h"

std::optional<SpravCardTable> spravCardTable(TSpravType mode) {
    switch (mode) {
    case TSpravType::stClient:
        return SpravCardTable{QStringLiteral("Карточка клиента"), QStringLiteral("S_CLIENT"), true};
    case TSpravType::stOper:
        return SpravCardTable{QStringLiteral("Карточка операции"), QStringLiteral("S_OPER"), false};
    case TSpravType::stOsnov:
        return SpravCardTable{QStringLiteral("Карточка основания"), QStringLiteral("S_OSNOV"), false};
    default:
        // Other modes, stBook among them, have no card, so a caller must test the result before
        // using it.
        return std::nullopt;
    }
}

SpravEntry loadSpravEntry(TDM& dm, const SpravCardTable& t, int id) {
    const TDM::Rows rows = dm.select(Statement(QStringLiteral("SELECT * FROM ") + t.table +
                                               QStringLiteral(" WHERE ID=") + QString::number(id)));
    const Query& q = *rows;
    SpravEntry e;
    e.name = q.field(QStringLiteral("NAME")).asString();
    e.nik = q.field(QStringLiteral("NIK")).asString();
    const QString type = q.field(QStringLiteral("TYPE")).asString();
    // Any text but the two signs is read as empty, and saving the entry unchanged then writes the
    // empty text back.
    e.type = type == QLatin1String("+") || type == QLatin1String("-") ? type : QString();
    if (t.withInn) e.inn = q.field(QStringLiteral("INN")).asString();
    return e;
}

QString spravEntrySaveSql(const SpravCardTable& t, int id) {
    QStringList lines;
    // With id 0 the text is an insert that names no ID; with id 7 it is an update ending in WHERE
    // ID=7.
    if (id <= 0) {
        lines << QStringLiteral("insert into ") + t.table;
        lines << (t.withInn ? QStringLiteral("(NAME, NIK, TYPE, INN)") : QStringLiteral("(NAME, NIK, TYPE)"));
        lines << QStringLiteral("VALUES");
        lines << (t.withInn ? QStringLiteral("(:fNAME, :fNIK, :fTYPE, :fINN)")
                            : QStringLiteral("(:fNAME, :fNIK, :fTYPE)"));
    } else {
        lines << QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET");
        lines << QStringLiteral("NAME=:fNAME, NIK=:fNIK, TYPE=:fTYPE") +
                     (t.withInn ? QStringLiteral(", INN=:fINN") : QString());
        lines << QStringLiteral("WHERE ID=") + QString::number(id);
    }
    return lines.join(QLatin1Char('\n'));
}

SpravSaveResult saveSpravEntry(TDM& dm, const SpravCardTable& t, int id, const SpravEntry& e) {
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return SpravSaveResult::NotConnected;
    }
    if (t.withInn) {
        // Checked trimmed because it is stored trimmed; an empty answer from innProblem lets the
        // save go on.
        if (const QString wrong = innProblem(e.inn.trimmed(), InnOwner::Client); !wrong.isEmpty()) {
            dm.dialogs().showMessage(wrong);
            return SpravSaveResult::Failed;
        }
    }
    Statement q(spravEntrySaveSql(t, id));
    q.setParam(QStringLiteral("fNAME"), e.name.trimmed());
    q.setParam(QStringLiteral("fNIK"), e.nik.trimmed());
    q.setParam(QStringLiteral("fTYPE"), e.type);
    // Bound only when spravEntrySaveSql put :fINN into the text, which hangs on the same flag.
    if (t.withInn) q.setParam(QStringLiteral("fINN"), e.inn.trimmed());
    try {
        dm.execute(q);
        return SpravSaveResult::Saved;
    } catch (const DbError& err) {
        // The user can cure this one by choosing another short name, so it gets its own message
        // and result; other errors go to reportDbError.
        if (err.isUniqueViolation()) {
            dm.dialogs().showMessage(QStringLiteral(
                "Короткое название уже есть в справочнике.\r\nПридумайте другое Короткое название."));
            return SpravSaveResult::Duplicate;
        }
        dm.reportDbError(QStringLiteral("Save/SpravCard"), err);
        return SpravSaveResult::Failed;
    } catch (const std::exception& err) {
        dm.reportDbError(QStringLiteral("Save/SpravCard"), err);
        return SpravSaveResult::Failed;
    }
}
