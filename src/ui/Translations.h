#pragma once

class QCoreApplication;

// Loads Qt's own Russian texts (standard buttons, the file dialog, context menus) and the few that
// Qt's Russian catalogue lacks, so that no Qt text of the program shows in English. Call once, after
// the application object exists.
void installRussianTranslations(QCoreApplication& app);

// Qt dates the files of its file dialog by the system's locale, which it reads from the environment.
// A system without a locale of its own (none set, C, POSIX or English) gets Russian dates, as the
// rest of the program has. Call before the application object exists.
void preferRussianDates();
