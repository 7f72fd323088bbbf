// The profile dialog's rows and what applying them stores, and the profile menu's label.
#include "profiles/profile_list.h"

#include <gtest/gtest.h>

#include "profiles/profile_menu.h"
#include "profiles/working_file.h"
#include "support/temporary_folder.h"

namespace tavrin::profiles {
namespace {

TEST(ProfileList, StartsWithTheThreeProfilesAndTheActiveOneChecked)
{
    // Each of the three rows takes the part after the last slash as its name and the rest, slash
    // included, as its folder. Active profile 1 checks row 1.
    const ProfileList list = ProfileList::ForProfiles("/home/u/Documents/Tavrin_R2T/$Profile0", 1);
    ASSERT_EQ(list.Rows().size(), 3u);
    for (const ProfileRow& row : list.Rows()) {
        EXPECT_EQ(row.name, "$Profile0");
        EXPECT_EQ(row.folder, "/home/u/Documents/Tavrin_R2T/");
    }
    EXPECT_EQ(list.CheckedRow(), 1);
    EXPECT_FALSE(list.Modified());
    // An active profile of -1 checks no row.
    EXPECT_EQ(ProfileList::ForProfiles("/x/$Profile0", -1).CheckedRow(), std::nullopt) << "no keyboard";
}

TEST(ProfileList, AtMostOneRowIsCheckedAndEveryEditMarksItModified)
{
    ProfileList list = ProfileList::ForProfiles("/p/$Profile0", 0);
    // Appending splits off the folder and the .tvn extension, and counts as an edit.
    list.Append("/elsewhere/Games.tvn");
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(list.Rows().back().name, "Games");
    EXPECT_EQ(list.Rows().back().folder, "/elsewhere/");
    // Cleared so the check below shows that checking alone marks the list modified.
    list.ClearModified();
    list.SetChecked(3, true);
    EXPECT_EQ(list.CheckedRow(), 3) << "checking a row unchecks the others";
    EXPECT_FALSE(list.Rows()[0].checked);
    EXPECT_TRUE(list.Modified());
    list.SetChecked(3, false);
    EXPECT_EQ(list.CheckedRow(), std::nullopt);
    // There is no row 9, so nothing is removed. Removing row 0 leaves three of the four rows.
    EXPECT_FALSE(list.Remove(9));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.Rows().size(), 3u);
    // A profile chosen elsewhere moves the check to row 2.
    list.ProfileChosen(2);
    EXPECT_EQ(list.CheckedRow(), 2);
    EXPECT_FALSE(list.Modified()) << "a switch made elsewhere is not an edit";
}

TEST(ProfileList, StoresEachRowsPathAndTheCount)
{
    testing::TemporaryFolder folder;
    FrameworkSettings settings(folder.File("settings.ini"));
    ProfileList list = ProfileList::ForProfiles("/p/$Profile0", 0);
    // Removing from the end down leaves the first row, then the appended one.
    list.Remove(2);
    list.Remove(1);
    list.Append("/q/Work.tvn");
    ASSERT_TRUE(list.Store(settings));
    // PROFILE00 holds the row count, and row paths follow from PROFILE01. The working file's path
    // gains .tvn.
    EXPECT_EQ(settings.GetSetting(kProfilesSection, "PROFILE00", ""), "2");
    EXPECT_EQ(settings.GetSetting(kProfilesSection, "PROFILE01", ""), "/p/$Profile0.tvn");
    EXPECT_EQ(settings.GetSetting(kProfilesSection, "PROFILE02", ""), "/q/Work.tvn");
    // Numbers below 10 are padded to two digits; 123 keeps all three.
    EXPECT_EQ(ProfileEntryName(12), "PROFILE12");
    EXPECT_EQ(ProfileEntryName(123), "PROFILE123");
}

TEST(ProfileMenu, ChecksTheActiveProfileAndLabelsTheCurrentOne)
{
    const std::array<std::string, 3> names = {"Profil 1", "Profil 2", "Profil 3"};
    const struct {
        int active;
        std::size_t checked;
        const char* label;
    } cases[] = {
        {-1, 0, "Default mode"},  // no keyboard
        {0, 2, "Profil 1"},
        {1, 3, "Profil 2"},
        {2, 4, "Profil 3"},
        {3, 0, "Default mode"},  // the keyboard's default mode
        {7, 0, "Default mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        // There are five entries, with a separator at index 1. Profiles 0 to 2 check entry active
        // + 2, so profile 1 checks entry 3. Any other value checks entry 0 and takes the
        // default-mode label.
        const ProfileMenu menu = BuildProfileMenu(c.active, "Default mode", names, "Profil actuel :");
        ASSERT_EQ(menu.entries.size(), 5u);
        EXPECT_TRUE(menu.entries[1].separator);
        for (std::size_t i = 0; i < menu.entries.size(); ++i)
            EXPECT_EQ(menu.entries[i].checked, i == c.checked) << i;
        EXPECT_EQ(menu.label, c.label);
        // The tooltip is the prefix, a space, then the label.
        EXPECT_EQ(menu.tooltip, std::string("Profil actuel : ") + c.label);
    }
    // The working file's internal name is never shown: the dialog's first rows name the profiles.
    EXPECT_EQ(ShownProfileName(kWorkingFileName, 1, names), "Profil 2");
    EXPECT_EQ(ShownProfileName("Games", 1, names), "Games");
    // Row 3 is not a keyboard profile's row, so the working file's name is kept.
    EXPECT_EQ(ShownProfileName(kWorkingFileName, 3, names), kWorkingFileName) << "not a keyboard profile's row";
    EXPECT_EQ(ProfileNameOfFile("/home/u/Documents/Tavrin_R2T/$Profile0"), "$Profile0");
    // Only the file part loses an extension; the dot in the folder "a.b" is left alone.
    EXPECT_EQ(ProfileNameOfFile("/a.b/Games.tvn"), "Games");
}

}  // namespace
}  // namespace tavrin::profiles
