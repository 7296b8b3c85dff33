/*
 * Holds the quarter and tax-mark rules of the record cards and wraps their saves, turning a closed
 * connection or an exception into a message and a result code.
 */
#include "RecordCardLogic.h"

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "Functions.h"

int proposedQuarter(const QDate& date) {
    return getDatePart(4, date);
}

quint32 quarterCaptionColour(int q, int chosen, const QDate& date) {
    // For a date in May the proposal is 2: choosing 3 turns caption 3 red, and caption 2 stays
    // black.
    if (q == chosen && q != proposedQuarter(date)) return 0xFFFF0000u;
    return 0xFF000000u;
}

std::optional<int> storedQuarter(const Field& f) {
    if (f.isNull()) return std::nullopt;
    const qint64 kv = f.asInteger();
    // The range is tested on the 64-bit value, so a huge number cannot wrap into 1–4 when narrowed
    // to int.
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

CardSaveResult saveCardRecord(TDM& dm, const QString& tag, const std::function<void()>& save) {
    if (!dm.connected()) {
        dm.dialogs().showMessage(QStringLiteral("База данных не доступна"));
        return CardSaveResult::NotConnected;
    }
    try {
        // The save must throw to signal failure; returning normally counts as Saved.
        save();
    } catch (const std::exception& e) {
        dm.reportDbError(tag, e);
        return CardSaveResult::Failed;
    }
    return CardSaveResult::Saved;
}
