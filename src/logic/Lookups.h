#pragma once

#include <functional>

#include <QString>

class Dialogs;
class TDM;

// The look-ups a window needs before it can go on, with what the window does when the record is
// missing: it says so and opens the window where the user makes one.

// The ID of the active book; without one, the message about the missing book, then
// `openBookChoice`, and 0. Nothing is shown while the database is closed.
int askActiveYearID(TDM& dm, Dialogs& dialogs, const std::function<void()>& openBookChoice);

// The organisation's name as it heads the caption and the printouts; without the record, the
// message about it, then `openOrgCard`, and the empty text.
QString askOrgName(TDM& dm, Dialogs& dialogs, const std::function<void()>& openOrgCard);
