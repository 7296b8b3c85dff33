#pragma once

#include <optional>

#include <QString>

#include "RecordStatements.h"

class TDM;

// The row the card read: S_ORG has no key, so the row is remembered by its rowid; none when the
// table was empty and a save must insert.
struct OrgRead {
    std::optional<qint64> rowid;
    OrgRecord record;
};

// The stored type of a combo selection: the first item is a sole trader, the second a legal
// entity; no selection is no type (a save refuses it).
QString orgTypeOf(int comboIndex);

// What is wrong with `r` (no type chosen, the INN for its type, the KPP); empty when nothing is.
QString orgRecordProblem(const OrgRecord& r);

// A sole trader's name as stored: without a leading "ИП", which the caption and the books put
// before the name themselves.
QString soleTraderName(const QString& name);

// Reads the first row; throws DbError.
OrgRead readOrg(TDM& dm);
