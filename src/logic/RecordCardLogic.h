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

enum class CardSaveResult { Saved, Failed, NotConnected };

// Runs `save`, a typed save of the data module. A failure shows "Ошибка БД [<tag>]\r\n" and the
// database's text; no connection shows "База данных не доступна" and runs nothing.
CardSaveResult saveCardRecord(TDM& dm, const QString& tag, const std::function<void()>& save);
