#pragma once

class CommandRegistry;

// Registers the customer, member and driver screens with the main window's commands.
void registerPartiesScreens(CommandRegistry& registry);
