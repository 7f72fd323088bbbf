// "--help" and "--version": answered before anything else starts, without a display, as a user
// who types them in a terminal expects. The program's own options stay "/Start" and "/Kill".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrin::app {

// The text to print for an informational option among `arguments` (without the program's name);
// nothing when there is none.
std::optional<std::string> InformationalText(const std::vector<std::string>& arguments);

}  // namespace tavrin::app
