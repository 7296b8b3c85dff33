#include "BankExchange.h"

#include "DataM.h"

void BankExchange(const QString&, TDM&, int, const std::function<void()>& rebuildView) {
    if (rebuildView) rebuildView();
}
