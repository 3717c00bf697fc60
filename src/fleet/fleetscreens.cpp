/*
 * Fills the command registry with the fleet's screens, each keyed by its class name. All but the
 * vehicle stock screen are registered as plain dialogs. That one is built through a factory so
 * that it can be handed the registry it uses to open other screens.
 */
#include "fleet/fleetscreens.h"

#include "data/commandregistry.h"
#include "fleet/accidentdlg.h"
#include "fleet/baoyangdlg.h"
#include "fleet/carcolordlg.h"
#include "fleet/carinstockdlg.h"
#include "fleet/insurancedlg.h"
#include "fleet/maintaindlg.h"
#include "fleet/oildlg.h"
#include "fleet/peccancydlg.h"
#include "fleet/registerfinddlg.h"
#include "fleet/warnycdlg.h"

void registerFleetScreens(CommandRegistry& registry) {
    registry.registerDialog<Tfrmcarcolor>(QStringLiteral("Tfrmcarcolor"));
    // The factory keeps this pointer, and each stock screen keeps it too, so the registry must
    // outlive every screen it builds.
    CommandRegistry* commands = &registry;
    registry.registerScreen(QStringLiteral("Tfrmcarinstock"),
                            [commands](const ScreenPreset&, QWidget* parent) {
                                // The preset argument is not read here. The screen is built on the
                                // registry's session and then given the registry, which enables
                                // its 损伤记录 button.
                                auto screen = std::make_unique<Tfrmcarinstock>(commands->session(), parent);
                                screen->setCommands(commands);
                                // release moves ownership into the QDialog pointer type that the
                                // registry's factory returns.
                                return std::unique_ptr<QDialog>(screen.release());
                            });
    registry.registerDialog<Tfrminsurance>(QStringLiteral("Tfrminsurance"));
    registry.registerDialog<Tfrmoil>(QStringLiteral("Tfrmoil"));
    registry.registerDialog<Tfrmbaoyang>(QStringLiteral("Tfrmbaoyang"));
    registry.registerDialog<Tfrmmaintain>(QStringLiteral("Tfrmmaintain"));
    registry.registerDialog<Tfrmpeccancy>(QStringLiteral("Tfrmpeccancy"));
    registry.registerDialog<Tfrmaccident>(QStringLiteral("Tfrmaccident"));
    registry.registerDialog<Tfrmoilfind>(QStringLiteral("Tfrmoilfind"));
    registry.registerDialog<Tfrmbaoyangfind>(QStringLiteral("Tfrmbaoyangfind"));
    registry.registerDialog<Tfrmmaintainfind>(QStringLiteral("Tfrmmaintainfind"));
    registry.registerDialog<Tfrmpeccancyfind>(QStringLiteral("Tfrmpeccancyfind"));
    registry.registerDialog<Tfrmaccidentfind>(QStringLiteral("Tfrmaccidentfind"));
    registry.registerDialog<Tfrmwarnyc>(QStringLiteral("Tfrmwarnyc"));
}
