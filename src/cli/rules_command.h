// `tavrinctl rules`: the rules from the application in front to the keyboard's profile, listed,
// changed one line at a time (a file a person wrote keeps its comments and order), and checked
// against an application id.
#pragma once

#include <string>
#include <vector>

namespace tavrin::cli {

// Exit status 0, or 2 (bad usage, or the rules file cannot be read or written; nothing changed).
int RunRulesCommand(const std::vector<std::string>& arguments);

extern const char* const kRulesUsage;
extern const char* const kRulesDetails;

}  // namespace tavrin::cli
