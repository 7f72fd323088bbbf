/*
 * Splits the executable's path into its folder and name, then builds every other path from that
 * folder. The link address is read last because it needs both the main skin file and the help
 * folder.
 */
#include "app/path_table.h"

#include "ui/skin_layout.h"

namespace tavrin::app {

PathTable BuildPathTable(const std::string& executablePath)
{
    PathTable paths;
    const std::size_t slash = executablePath.rfind('/');
    // A path with no slash counts as being in the current folder: "/opt/t/tavrin" gives base
    // "/opt/t/" and name "tavrin", while "tavrin" gives base "./" and name "tavrin".
    paths.base = slash == std::string::npos ? std::string("./") : executablePath.substr(0, slash + 1);
    paths.executableName = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    paths.helpFolder = paths.base + "Help/";
    paths.mainSkinFile = paths.base + "Skins/Main.ini";
    paths.skinFolder = paths.base + "Skins/";
    paths.profileSkinFile = paths.base + "Skins/Profile.ini";
    paths.profileSkinFolder = paths.skinFolder;
    paths.rulesSkinFile = paths.base + "Skins/Rules.ini";
    paths.compositeSkinFile = paths.base + "Skins/Composite.ini";
    paths.compositeSkinFolder = paths.skinFolder;
    paths.backgroundProgram = paths.base + kBackgroundProgramName;
    paths.linkAddress = ui::ReadSkinLink(paths.mainSkinFile, "file://" + paths.helpFolder + "index.html");
    return paths;
}

}  // namespace tavrin::app
