#pragma once

#include <optional>

#include <QString>

#include "TSpravType.h"

class TDM;
class StringGridModel;

// What one mode of the reference list works on.
struct SpravSettings {
    QString caption;
    QString table;
    // The column of KNIGA that names an entry of this list.
    QString usageColumn;
};

// The settings of the four modes; nothing for a mode outside them.
std::optional<SpravSettings> spravSettings(TSpravType mode);

// The list statement. `pickType` is "+" or "-" when the list picks for an income or expense record
// (entries of that type or of both are listed); empty in management mode. The filter is matched
// lower-cased anywhere in the name (and the short name, except for books).
QString spravListSql(TSpravType mode, const QString& table, const QString& filter, const QString& pickType);

// The type an entry gets from one Tab press: "+" -> "-" -> both ("") -> "+".
QString nextSpravType(const QString& current);

// The reference list without its window: loads a list into a grid model, switches an entry's type
// or the active book, deletes an entry after its usage check, fetches what a pick hands over.
// Messages go through the data module's dialog service.
class SpravLogic {
public:
    explicit SpravLogic(TDM& dm) : dm_(dm) {}

    // Settings of the last load, used by the key, delete and pick steps.
    TSpravType mode() const { return mode_; }
    const SpravSettings& settings() const { return settings_; }

    // Loads the list into the four columns (year, name, type or active mark, ID). Returns false
    // when the connection is closed and the grid was left as it was.
    bool load(TSpravType mode, const QString& filter, const QString& pickType, StringGridModel& grid);

    // Tab on a client, operation or basis. False when the database refused it (message shown).
    bool switchType(int id, const QString& typeCell);
    // Tab on a book: makes it the only active one. False when nothing changed.
    bool switchActiveBook(int id, const QString& defltCell);

    enum class DeleteOutcome { InUse, Declined, Deleted, Failed };
    // The usage check, the confirmation and the delete of one entry.
    DeleteOutcome deleteEntry(int id, const QString& name);

    // The full text of a basis, handed to the income card instead of its short name.
    std::optional<QString> osnovText(int id);

private:
    TDM& dm_;
    TSpravType mode_ = TSpravType::stClient;
    SpravSettings settings_;
};
