#pragma once

class CommandRegistry;

// Registers the rental screens (rent-out, reservation, renewal, modification, cancellation, contract footer)
// with the main window's commands.
void registerRentalScreens(CommandRegistry& registry);
