/*
 * Makes each settlement and money dialog reachable from the main window's commands by registering
 * its class under a command key equal to its class name.
 */
#include "money/moneyscreens.h"

#include "data/commandregistry.h"
#include "money/dealpfdlg.h"
#include "money/gjdlg.h"
#include "money/mpfdlg.h"
#include "money/othermoneydlg.h"
#include "money/othermoneylistdlg.h"
#include "money/paybystagesdlg.h"
#include "money/paybystagesinfordlg.h"
#include "money/paymentdlg.h"
#include "money/setpfdlg.h"
#include "money/shiftdlg.h"

// Each key is written out by hand rather than taken from the class, so renaming a class leaves its
// key unchanged. Two registrations must not share a string; each string here matches the class it
// registers.
void registerMoneyScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmpayment>(QStringLiteral("Tfrmpayment"));
    registry.registerDialog<Tfrmpaybystages>(QStringLiteral("Tfrmpaybystages"));
    registry.registerDialog<Tfrmpaybystagesinfor>(QStringLiteral("Tfrmpaybystagesinfor"));
    registry.registerDialog<Tfrmgj>(QStringLiteral("Tfrmgj"));
    registry.registerDialog<TfrmSet_PF>(QStringLiteral("TfrmSet_PF"));
    registry.registerDialog<Tfrm_MPF>(QStringLiteral("Tfrm_MPF"));
    registry.registerDialog<Tfrm_dealPF>(QStringLiteral("Tfrm_dealPF"));
    registry.registerDialog<Tfrmothermoney>(QStringLiteral("Tfrmothermoney"));
    registry.registerDialog<Tfrmothermoneylist>(QStringLiteral("Tfrmothermoneylist"));
    registry.registerDialog<Tfrmshift>(QStringLiteral("Tfrmshift"));
}
