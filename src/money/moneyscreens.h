#pragma once

class CommandRegistry;

// Registers the settlement and money screens with the main window's commands.
void registerMoneyScreens(CommandRegistry& registry);
