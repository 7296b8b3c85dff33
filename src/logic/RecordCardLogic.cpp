#include "RecordCardLogic.h"

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "Functions.h"

int proposedQuarter(const QDate& date) {
    return getDatePart(4, date);
}

quint32 quarterCaptionColour(int q, int chosen, const QDate& date) {
    if (q == chosen && q != proposedQuarter(date)) return 0xFFFF0000u;
    return 0xFF000000u;
}

std::optional<int> storedQuarter(const Field& f) {
    if (f.isNull()) return std::nullopt;
    const qint64 kv = f.asInteger();
    if (kv >= 1 && kv <= 4) return int(kv);
    return std::nullopt;
}

std::optional<bool> storedUchet(const Field& f) {
    if (f.isNull()) return std::nullopt;
    const QString t = f.asString().trimmed();
    if (t == QStringLiteral("1")) return true;
    if (t == QStringLiteral("0")) return false;
    return std::nullopt;
}

void keepUntouchedColumns(Statement& q, const QString& table, int id,
                          const QHash<QString, QVariant>& asLoaded) {
    const QHash<QString, QVariant> params = q.params();
    QStringList names = params.keys();
    names.sort();
    QStringList sets;
    q.clear();
    for (const QString& name : names) {
        const auto was = asLoaded.constFind(name);
        if (was != asLoaded.cend() && *was == params.value(name)) continue;
        // Parameters are named ":f" + column.
        sets << name.mid(1) + QStringLiteral("=:") + name;
        q.setParam(name, params.value(name));
    }
    if (sets.isEmpty()) return;
    q.add(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET"));
    q.add(sets.join(QStringLiteral(", ")));
    q.add(QStringLiteral("WHERE ID=") + QString::number(id));
}

CardSaveResult saveCardRecord(TDM& dm, const QString& tag, const std::function<void(Statement&)>& prepare) {
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return CardSaveResult::NotConnected;
    }
    try {
        Statement s;
        prepare(s);
        dm.execute(s);
    } catch (const std::exception& e) {
        dm.reportDbError(tag, e);
        return CardSaveResult::Failed;
    }
    return CardSaveResult::Saved;
}
