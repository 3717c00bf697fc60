/*
 * Registers the query and statistics dialogs with the command registry, each under its class name
 * as the command key. The fleet calendar is registered differently, as a screen factory that is
 * handed the registry itself, so the calendar can run other commands.
 */
#include "reports/reportsscreens.h"

#include "data/commandregistry.h"
#include "reports/accountdlg.h"
#include "reports/bleasecancelfinddlg.h"
#include "reports/bleasefinddlg.h"
#include "reports/carcostdlg.h"
#include "reports/dayreportdlg.h"
#include "reports/fleetcalendardlg.h"
#include "reports/leasecarfinddlg.h"
#include "reports/partyranking.h"
#include "reports/showgradedlg.h"

void registerReportsScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmaccount>(QStringLiteral("Tfrmaccount"));
    registry.registerDialog<Tfrmcarcost>(QStringLiteral("Tfrmcarcost"));
    registry.registerDialog<Tfrmdayreport>(QStringLiteral("Tfrmdayreport"));
    registry.registerDialog<Tfrmshowgrade>(QStringLiteral("Tfrmshowgrade"));
    registry.registerDialog<Tfrmviprentstat>(QStringLiteral("Tfrmviprentstat"));
    registry.registerDialog<Tfrmcusrentstat>(QStringLiteral("Tfrmcusrentstat"));
    registry.registerDialog<Tfrmleasecarfind>(QStringLiteral("Tfrmleasecarfind"));
    registry.registerDialog<Tfrmbleasefind>(QStringLiteral("Tfrmbleasefind"));
    registry.registerDialog<Tfrmbleasecancelfind>(QStringLiteral("Tfrmbleasecancelfind"));
    // The calendar opens rentals, reservations and rent-out through the same commands.
    CommandRegistry* commands = &registry;
    // The lambda keeps the registry's address, so the registry must outlive the factory. The
    // session is read from the registry each time a calendar is built. The preset passed to the
    // factory is ignored.
    registry.registerScreen(
        QStringLiteral("Tfrmfleetcalendar"), [commands](const ScreenPreset&, QWidget* parent) {
            return std::unique_ptr<QDialog>(new Tfrmfleetcalendar(commands->session(), commands, parent));
        });
}
