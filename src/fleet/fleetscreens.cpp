#include "fleet/fleetscreens.h"

#include "data/commandregistry.h"
#include "fleet/carcolordlg.h"
#include "fleet/carinstockdlg.h"

void registerFleetScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmcarcolor>(QStringLiteral("Tfrmcarcolor"));
    registry.registerDialog<Tfrmcarinstock>(QStringLiteral("Tfrmcarinstock"));
}
