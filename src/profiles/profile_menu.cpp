/*
 * Builds the profile menu's entries, label and tooltip from the active profile, and turns profile
 * file names into the names the menu and the profile dialog show. The menu always holds the
 * default-mode entry, a separator, then one entry per profile name.
 */
#include "profiles/profile_menu.h"

#include "profiles/working_file.h"

namespace tavrin::profiles {

ProfileMenu BuildProfileMenu(int activeProfile, const std::string& defaultModeName,
    const std::array<std::string, 3>& profileNames, const std::string& tipLead)
{
    ProfileMenu menu;
    menu.entries.push_back({defaultModeName, false, false});
    menu.entries.push_back({"", true, false});
    for (const std::string& name : profileNames)
        menu.entries.push_back({name, false, false});
    // Position active + 2 skips the default entry and the separator. The keyboard's default mode
    // checks the default-mode entry too rather than leaving the label empty.
    const std::size_t checked
        = activeProfile >= 0 && activeProfile < 3 ? static_cast<std::size_t>(activeProfile) + 2 : 0;
    // Tracing the index: active 1 checks entry 3, the second profile; -1 or 3 checks entry 0, so
    // the label never comes from the separator's empty text.
    menu.entries[checked].checked = true;
    menu.label = menu.entries[checked].text;
    menu.tooltip = tipLead;
    menu.tooltip += ' ';
    menu.tooltip += menu.label;
    return menu;
}

std::string ShownProfileName(
    const std::string& fileName, std::size_t row, const std::array<std::string, 3>& profileNames)
{
    // Only the working file's name is replaced, and only for rows 0 to 2; a later row shows the
    // file name itself.
    if (fileName == kWorkingFileName && row < profileNames.size())
        return profileNames[row];
    return fileName;
}

std::string ProfileNameOfFile(const std::string& path)
{
    // Only '/' separates folders. A dot at position 0 is kept, so ".hidden" stays whole rather
    // than becoming empty, and "a/b.c.d" gives "b.c".
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

}  // namespace tavrin::profiles
