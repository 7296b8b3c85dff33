#pragma once

#include <functional>

#include <QString>

#include "ProgramFolder.h"

class QAbstractItemModel;
class TDM;
class Dialogs;
class Shell;
class JobRunner;

// What a report run needs: the data module, the dialogs for its error message, the shell to open
// the result, the program folder holding "templates" and "files", and where the work runs (the
// calling thread when no runner is given).
struct ReportEnv {
    TDM& dm;
    Dialogs& dialogs;
    Shell& shell;
    ProgramFolder folder;
    // Opens the organisation card, for the printout that finds no organisation record.
    std::function<void()> openOrgCard;
    JobRunner* jobs = nullptr;
};

void CreateKudirUsn(ReportEnv& env, bool withExpenses);
void CreateKudirEsn(ReportEnv& env);
void CreateKudirPsn(ReportEnv& env);
// The "Налог" page as a workbook "files/nalog.xlsx": the calculation of the active book's year and
// the declaration's lines that come from the book.
void CreateNalogUsn(ReportEnv& env);
// Prints a register view as shown: its grid (columns 0 and 1 hidden) and its one-row totals grid.
void CreateXLSXlist(ReportEnv& env, const QAbstractItemModel& registerGrid,
                    const QAbstractItemModel& totalsGrid, int listKind);
