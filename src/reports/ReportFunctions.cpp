/*
 * Gives four report functions empty bodies: calling them returns without any output.
 */
#include "ReportFunctions.h"

void CreateKudirUsn(ReportEnv&, bool) {}
void CreateKudirEsn(ReportEnv&) {}
void CreateKudirPsn(ReportEnv&) {}
void CreateXLSXlist(ReportEnv&, const QAbstractItemModel&, const QAbstractItemModel&, int) {}
