#pragma once

#include <atomic>
#include <vector>

#include <QString>
#include <QtGlobal>

class TDM;
struct RegisterSql;

// The IDs, ascending, of the records among `ids` (a register's, as TDM::registerKeys gave them for
// `type`) where some searched column is LIKE '%term%': `term` lower-cased as the filter box gives it,
// "%" and "_" wildcards, compared with ru_lower of the column. Searched a range of some thousands of
// records at a time, so that a search on a worker thread holds the shared connection for milliseconds
// at a time, never for the whole register; no text is kept. Stops with JobCancelled between ranges once
// `stop` is set. Throws DbError.
std::vector<qint64> registerMatching(TDM& dm, const RegisterSql& sql, const QString& type,
                                     const QString& term, std::vector<qint64> ids,
                                     const std::atomic<bool>* stop = nullptr);
