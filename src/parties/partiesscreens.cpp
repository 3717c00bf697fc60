/*
 * Registers the three party screens with the command registry, each keyed by its own class name.
 */
#include "parties/partiesscreens.h"

#include "data/commandregistry.h"
#include "parties/associatordlg.h"
#include "parties/cumdlg.h"
#include "parties/motormandlg.h"

void registerPartiesScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmassociator>(QStringLiteral("Tfrmassociator"));
    registry.registerDialog<Tfrmcum>(QStringLiteral("Tfrmcum"));
    registry.registerDialog<Tfrmmotorman>(QStringLiteral("Tfrmmotorman"));
}
