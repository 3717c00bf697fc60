#pragma once

#include <vector>

#include "data/commandregistry.h"

// The commands of the main window with their presets, in menu order.
std::vector<CommandEntry> mainWindowCommands();
