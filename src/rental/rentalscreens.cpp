#include "rental/rentalscreens.h"

#include "data/commandregistry.h"
#include "rental/bleasedlg.h"
#include "rental/leasecardlg.h"

void registerRentalScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmleasecar>(QStringLiteral("Tfrmleasecar"));
    registry.registerDialog<Tfrmblease>(QStringLiteral("Tfrmblease"));
}
