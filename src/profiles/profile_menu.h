// The profile menu and the current-profile label: an entry for the keyboard's default mode, a
// separator, one entry per profile, the active one checked.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tavrin::profiles {

// The language texts of the tip's lead ("Current profile:") and of the three profiles' names.
inline constexpr const char* kCurrentProfileTipText = "IDS_CURRENT_PROFILE_TIP";
inline constexpr std::array<const char*, 3> kProfileNameTexts
    = {"IDS_MAIN_PROFILE1", "IDS_MAIN_PROFILE2", "IDS_MAIN_PROFILE3"};

struct ProfileMenuEntry {
    std::string text;
    bool separator = false;
    bool checked = false;
};

struct ProfileMenu {
    std::vector<ProfileMenuEntry> entries;
    std::string label;    // the checked entry's text
    std::string tooltip;  // the tip's lead, a space and the label
};

// `profileNames` label the three profiles ("Profile 1"…), in the language chosen, as the profile
// buttons do (the working file they share has an internal name that means nothing to a user).
// Unknown (-1) and the keyboard's default mode (3 or more) both check the default-mode entry.
ProfileMenu BuildProfileMenu(int activeProfile, const std::string& defaultModeName,
    const std::array<std::string, 3>& profileNames, const std::string& tipLead);

// What the profile dialog's row of a profile file shows: the keyboard profile's own name (its row
// number, 0 to 2, gives which) in place of the working file's internal name; any other file's name
// as it is.
std::string ShownProfileName(
    const std::string& fileName, std::size_t row, const std::array<std::string, 3>& profileNames);

// The name a profile entry shows: the working file's name without folder and extension.
std::string ProfileNameOfFile(const std::string& path);

}  // namespace tavrin::profiles
