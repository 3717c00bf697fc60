#pragma once

class CommandRegistry;

// Registers the screens of the queries and statistics with the main window's commands.
void registerReportsScreens(CommandRegistry& registry);
