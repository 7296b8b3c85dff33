#pragma once

#include <optional>

#include <QString>

#include "TSpravType.h"

class TDM;

// Which table the reference card edits in a list mode, and whether it has the INN column.
struct SpravCardTable {
    QString caption;
    QString table;
    bool withInn = false;
};

std::optional<SpravCardTable> spravCardTable(TSpravType mode);

// One client, operation or basis as the card shows it. `type` is "+", "-" or empty for both.
struct SpravEntry {
    QString nik;
    QString name;
    QString type;
    QString inn;
};

// Reads one entry; an ID that names no row gives empty fields. Throws DbError.
SpravEntry loadSpravEntry(TDM& dm, const SpravCardTable& t, int id);

// The insert (id <= 0) or update statement, every value a named parameter.
QString spravEntrySaveSql(const SpravCardTable& t, int id);

enum class SpravSaveResult { Saved, Duplicate, Failed, NotConnected };

// Stores the entry trimmed; reports a duplicate short name, another refusal or a closed
// connection through the data module's dialog service.
SpravSaveResult saveSpravEntry(TDM& dm, const SpravCardTable& t, int id, const SpravEntry& e);
