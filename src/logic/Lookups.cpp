/*
 * Fetches the active book's ID or the organisation's name, and otherwise shows a message and opens
 * the window for making the record.
 */
#include "Lookups.h"

#include "DataM.h"
#include "Dialogs.h"

int askActiveYearID(TDM& dm, Dialogs& dialogs, const std::function<void()>& openBookChoice) {
    if (!dm.connected()) return 0;
    if (const auto id = dm.activeYearId()) return *id;
    dialogs.showMessage(QStringLiteral("Отсутствует активная книга доходов.\r\nСоздайте активную книгу в "
                                       "справочнике \"Выбор книги\"."));
    // The record is not looked up again after this window closes, so a caller must ask anew to get
    // the book just chosen.
    if (openBookChoice) openBookChoice();
    return 0;
}

QString askOrgName(TDM& dm, Dialogs& dialogs, const std::function<void()>& openOrgCard) {
    if (!dm.connected()) return QString();
    if (const auto name = dm.orgName()) return *name;
    dialogs.showMessage(
        QStringLiteral("Отсутствует запись об организации.\r\nСоздайте ее в справочнике \"Организация\"."));
    if (openOrgCard) openOrgCard();
    return QString();
}
