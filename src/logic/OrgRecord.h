#pragma once

#include <optional>

#include <QString>

class TDM;

// The one S_ORG row as the organisation card edits it. `type` is "ip" or "ul".
struct OrgRecord {
    QString type;
    QString name;
    QString inn;
    QString kpp;
    QString okpo;
    QString adres;
    QString bank;
};

// The row the card read: S_ORG has no key, so the row is remembered by its rowid; none when the
// table was empty and a save must insert.
struct OrgRead {
    std::optional<qint64> rowid;
    OrgRecord record;
};

// The stored type of a combo selection: the first item is a sole trader, anything else (also no
// selection) a legal entity.
QString orgTypeOf(int comboIndex);

// What is wrong with the numbers of `r` (the INN for its type, the KPP); empty when nothing is.
QString orgRecordProblem(const OrgRecord& r);

// Reads the first row; throws DbError.
OrgRead readOrg(TDM& dm);

// Updates the row that was read, or inserts the first row; every value bound. Throws DbError.
void writeOrg(TDM& dm, const std::optional<qint64>& rowid, const OrgRecord& r);
