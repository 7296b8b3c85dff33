#pragma once

class QCoreApplication;

// Loads Qt's own Russian texts (standard buttons, the file dialog, context menus) and the few that
// Qt's Russian catalogue lacks, so that no Qt text of the program shows in English. Call once, after
// the application object exists.
void installRussianTranslations(QCoreApplication& app);
