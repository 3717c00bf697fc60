#include "reports/reportsscreens.h"

#include "data/commandregistry.h"
#include "reports/fleetcalendardlg.h"

void registerReportsScreens(CommandRegistry& registry) {
    // The calendar opens rentals, reservations and rent-out through the same commands.
    CommandRegistry* commands = &registry;
    registry.registerScreen(
        QStringLiteral("Tfrmfleetcalendar"), [commands](const ScreenPreset&, QWidget* parent) {
            return std::unique_ptr<QDialog>(new Tfrmfleetcalendar(commands->session(), commands, parent));
        });
}
