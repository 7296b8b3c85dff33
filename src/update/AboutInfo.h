#pragma once

#include <QString>

// The publisher's addresses and lines shown by the about window, kept in one place.
namespace AboutInfo {

inline QString supportEmail() {
    return QStringLiteral("support@bukhton.ru");
}
inline QString webSite() {
    return QStringLiteral("https://bukhton.ru");
}
inline QString userGuide() {
    return QStringLiteral("https://bukhton.ru/guide");
}
inline QString iconsSite() {
    return QStringLiteral("https://icons8.com");
}
inline QString maker() {
    return QStringLiteral("Разработчик: команда «Бухтон»");
}
inline constexpr int firstYear = 2020;

// "© 2020-<year> Бухтон. Все права защищены."
QString rightsLine(int currentYear);

} // namespace AboutInfo
