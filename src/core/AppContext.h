#pragma once

#include <QDate>
#include <QString>

#include "ProgramFolder.h"

class Dialogs;
class Shell;

// What the windows need from the outside world, built once in main and handed down, so that a test
// can run the whole program in a temporary folder against a local update server.
struct AppContext {
    ProgramFolder folder;
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    QString updateBaseUrl;
    int updateTimeoutMs = 3000;
    // The day the deadlines are measured from: today unless a test fixes it.
    QDate today;
    QDate currentDate() const { return today.isValid() ? today : QDate::currentDate(); }
    // An installer larger than this is not downloaded; a transfer that receives nothing for
    // downloadStallMs is cancelled.
    qint64 installerMaxBytes = qint64(500) << 20;
    int downloadStallMs = 30000;
};
