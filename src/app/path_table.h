// Every path the program uses, built once at start-up from the executable's own folder.
#pragma once

#include <string>

namespace tavrin::app {

struct PathTable {
    std::string base;  // the executable's folder, with a trailing separator
    std::string executableName;
    std::string helpFolder;
    std::string mainSkinFile;
    std::string skinFolder;
    std::string profileSkinFile;
    std::string profileSkinFolder;
    std::string rulesSkinFile;
    std::string compositeSkinFile;
    std::string compositeSkinFolder;
    std::string backgroundProgram;
    // What the window's link and the about box open: the main skin file's link, or else the
    // program's own help.
    std::string linkAddress;
};

inline constexpr const char* kBackgroundProgramName = "Quendel";

// From the executable's full path.
PathTable BuildPathTable(const std::string& executablePath);

}  // namespace tavrin::app
