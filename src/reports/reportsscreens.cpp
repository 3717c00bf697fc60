#include "reports/reportsscreens.h"

#include "data/commandregistry.h"
#include "reports/accountdlg.h"
#include "reports/carcostdlg.h"
#include "reports/partyranking.h"
#include "reports/showgradedlg.h"

void registerReportsScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmaccount>(QStringLiteral("Tfrmaccount"));
    registry.registerDialog<Tfrmcarcost>(QStringLiteral("Tfrmcarcost"));
    registry.registerDialog<Tfrmshowgrade>(QStringLiteral("Tfrmshowgrade"));
    registry.registerDialog<Tfrmviprentstat>(QStringLiteral("Tfrmviprentstat"));
    registry.registerDialog<Tfrmcusrentstat>(QStringLiteral("Tfrmcusrentstat"));
}
