// Starting another program detached: it does not inherit our terminal or standard streams, runs
// in a session of its own and is never waited for.
#pragma once

#include <string>
#include <vector>

namespace tavrin::platform {

// True when the program could be started (it may still fail afterwards; nobody asks).
bool LaunchDetached(const std::string& program);

// The program `words[0]` (a path, or a name looked up in PATH) with the other words as its
// arguments, started without a shell. False when there is no such program or it could not be
// executed; true once it runs.
bool LaunchDetached(const std::vector<std::string>& words);

// Where `name` is found: itself when it holds a slash, else the first executable regular file of
// that name in the folders of PATH (or of the usual "/usr/local/bin:/usr/bin:/bin" without one;
// empty entries are skipped); empty when there is none.
std::string ResolveProgram(const std::string& name);

}  // namespace tavrin::platform
