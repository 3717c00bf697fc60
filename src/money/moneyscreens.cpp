#include "money/moneyscreens.h"

#include "data/commandregistry.h"
#include "money/paymentdlg.h"

void registerMoneyScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmpayment>(QStringLiteral("Tfrmpayment"));
}
