// A program's command line as a G key's record holds it, split into the program and its arguments
// the way a desktop entry's Exec line is: blanks separate arguments, double quotes keep blanks in
// one, and inside quotes a backslash keeps the next ", `, $ or \ as it is. The program is started
// from these words directly, never through a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::model {

// The words of `line`; nothing for an empty line or one whose quotes do not close.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

}  // namespace tavrin::model
