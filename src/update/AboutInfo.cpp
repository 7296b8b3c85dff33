#include "AboutInfo.h"

QString AboutInfo::rightsLine(int currentYear) {
    return QStringLiteral("© %1-%2 Бухтон. Все права защищены.").arg(firstYear).arg(currentYear);
}
