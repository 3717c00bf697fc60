#pragma once

class CommandRegistry;

// Registers the fleet's screens with the main window's commands.
void registerFleetScreens(CommandRegistry& registry);
