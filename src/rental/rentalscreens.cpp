/*
 * Registers each rental dialog with the command registry under its class-name text, so a command
 * opens a screen by that string. The vehicle damage screen is registered through its own factory
 * instead, because it needs the registry's session and a plate chosen elsewhere.
 */
#include "rental/rentalscreens.h"

#include "data/commandregistry.h"
#include "rental/bleasecanceldlg.h"
#include "rental/bleasedlg.h"
#include "rental/carreletdlg.h"
#include "rental/contractdlg.h"
#include "rental/edit_lcdlg.h"
#include "rental/leasecardlg.h"
#include "rental/vehicledamagedlg.h"

void registerRentalScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmleasecar>(QStringLiteral("Tfrmleasecar"));
    registry.registerDialog<Tfrmblease>(QStringLiteral("Tfrmblease"));
    registry.registerDialog<Tfrmcarrelet>(QStringLiteral("Tfrmcarrelet"));
    registry.registerDialog<Tfrmedit_lc>(QStringLiteral("Tfrmedit_lc"));
    registry.registerDialog<Tfrmbleasecancel>(QStringLiteral("Tfrmbleasecancel"));
    registry.registerDialog<Tfrmcontract>(QStringLiteral("Tfrmcontract"));
    // Opened from the vehicle records on the vehicle chosen there.
    Session* session = &registry.session();
    registry.registerScreen(QStringLiteral("Tfrmvehicledamage"),
                            [session](const ScreenPreset& preset, QWidget* parent) {
                                // value(0) yields an empty plate when the preset's choice carries
                                // none. The captured session pointer must outlive every use of
                                // this factory.
                                return std::unique_ptr<QDialog>(
                                    new Tfrmvehicledamage(*session, preset.choice.plates.value(0), parent));
                            });
}
