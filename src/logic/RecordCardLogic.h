#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

class Field;
class Statement;
class TDM;

// The mechanics the three record cards share, apart from their windows.

// The quarter a date proposes: months 1–3 give 1, … 10–12 give 4.
int proposedQuarter(const QDate& date);

// The caption colour of quarter `q` (1–4): red when it is the chosen one and disagrees with the
// quarter of `date`, black otherwise.
quint32 quarterCaptionColour(int q, int chosen, const QDate& date);

// A stored quarter 1–4; anything else (0, null, out of range) chooses none.
std::optional<int> storedQuarter(const Field& f);
// A stored tax-base mark: 1 counts, 0 does not; anything else (null) leaves the choice.
std::optional<bool> storedUchet(const Field& f);

// Cuts an update prepared in `q` down to the columns whose value differs from `asLoaded`, the
// parameters the same card prepared right after loading the row. A field the user did not touch
// thus keeps what is stored, even where the card cannot show it (an unknown type, NULL for an
// empty text, a quarter out of range). Nothing changed leaves `q` empty.
void keepUntouchedColumns(Statement& q, const QString& table, int id,
                          const QHash<QString, QVariant>& asLoaded);

enum class CardSaveResult { Saved, Failed, NotConnected };

// Prepares the save statement through `prepare` and runs it. A failure shows
// "Ошибка БД [<tag>]\r\n" and the database's text; no connection shows "База данных не доступна".
CardSaveResult saveCardRecord(TDM& dm, const QString& tag, const std::function<void(Statement&)>& prepare);
