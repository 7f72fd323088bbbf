/*
 * Tests the ini-backed stores, each fixture using its own temporary folder. SettingsKey keeps
 * typed numbers under a Values section and creates its file, with folders, on opening.
 * FrameworkSettings stores strings, numbers and flags. The record-delays option is read from a
 * fixed entry, taking over once from an entry named by a language text. The CIniFile helper's
 * empty-value rule and length limits are checked last.
 */
#include "profiles/settings_store.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "platform/private_profile.h"
#include "support/temporary_folder.h"

namespace tavrin::profiles {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }

    testing::TemporaryFolder folder_;
};

TEST_F(SettingsStoreTest, AFreshAccountCreatesTheKeyAndStoresTheDefault)
{
    SettingsKey key;
    ASSERT_TRUE(key.Open(Path("Norvane_Q7R3/registry.ini")));
    // Reading a missing number returns the default and also stores it, as "dword:" and eight hex
    // digits.
    EXPECT_EQ(key.ReadNumber("dwLanguageId", 0), 0u);
    EXPECT_EQ(platform::GetPrivateProfileString("Values", "dwLanguageId", "", Path("Norvane_Q7R3/registry.ini")),
        "dword:00000000");
    ASSERT_TRUE(key.WriteNumber("dwLanguageId", 1036));
    EXPECT_EQ(key.ReadNumber("dwLanguageId", 0), 1036u);
}

TEST_F(SettingsStoreTest, AValueOfTheWrongTypeReadsAsMissingAndIsRewritten)
{
    SettingsKey key;
    ASSERT_TRUE(key.Open(Path("key.ini")));
    // Each form is rejected: a string type, too few digits, a digit that is not hexadecimal, no
    // type, and, for "", the string value that WriteString left from the previous round. Each is
    // read as the default and rewritten in dword form.
    for (const char* stored : {"sz:1036", "dword:40c", "dword:0000040g", "1036", ""}) {
        SCOPED_TRACE(stored);
        if (*stored)
            platform::WritePrivateProfileString("Values", "dwLanguageId", std::string_view(stored), Path("key.ini"));
        EXPECT_EQ(key.ReadNumber("dwLanguageId", 0), 0u);
        EXPECT_EQ(platform::GetPrivateProfileString("Values", "dwLanguageId", "", Path("key.ini")), "dword:00000000");
        key.WriteString("dwLanguageId", "1036");
    }
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeOpenedGivesDefaultsAndWritesNothing)
{
    // A plain file named "file" stops a folder of that name from being made, so opening a key
    // beneath it fails.
    std::FILE* blocker = std::fopen(Path("file").c_str(), "w");
    std::fclose(blocker);
    SettingsKey key;
    EXPECT_FALSE(key.Open(Path("file/sub/key.ini")));
    // A key that failed to open returns the caller's default and refuses writes.
    EXPECT_EQ(key.ReadNumber("dwLanguageId", 7), 7u);
    EXPECT_FALSE(key.WriteNumber("dwLanguageId", 1));
}

TEST_F(SettingsStoreTest, FrameworkSettingsStoreStringsAndFlags)
{
    FrameworkSettings settings(Path("Tavrin_Halvern/Tavrin.ini"));
    EXPECT_EQ(settings.GetSettingNumber(kProfilesSection, kFlipEntry, 0), 0);
    ASSERT_TRUE(settings.WriteSetting(kProfilesSection, kFlipEntry, "5"));
    EXPECT_EQ(settings.GetSettingNumber(kProfilesSection, kFlipEntry, 0), 5) << "not clamped on reading";
    // A flag is stored as "1" only for 1; any other value, 5 here, is stored as "0".
    ASSERT_TRUE(settings.WriteSettingFlag(kProfilesSection, kFlipEntry, 5));
    EXPECT_EQ(settings.GetSetting(kProfilesSection, kFlipEntry, ""), "0");
    ASSERT_TRUE(settings.WriteSettingFlag(kProfilesSection, kFlipEntry, 1));
    EXPECT_EQ(settings.GetSetting(kProfilesSection, kFlipEntry, ""), "1");

    // An entry named by a language text is found only under the text it was written with.
    ASSERT_TRUE(settings.WriteSettingFlag(kProfilesSection, "Record delays", 1));
    EXPECT_EQ(settings.GetSetting(kProfilesSection, "Record delays", "0"), "1");
    // The entry under another language's name is missing, so the default "0" is returned.
    EXPECT_EQ(settings.GetSetting(kProfilesSection, "Enregistrer les délais", "0"), "0");
}

TEST_F(SettingsStoreTest, RecordDelaysLiveUnderAFixedNameAndAreTakenOverOnceFromTheLanguageText)
{
    struct Case {
        const char* name;
        const char* fixed;   // the stored values; nothing when missing
        const char* legacy;  // under "Record delays", the text of the language chosen now
        bool on;
    };
    // A fixed value of "1" or "0" decides, and any other non-empty fixed value means off. A
    // missing or empty fixed value falls back to the language entry, where only "1" means on. The
    // result is written under the fixed name; the language entry is left as it was.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, false},
        {"on", "1", nullptr, true},
        {"off", "0", "1", false},
        {"a value other than 0 or 1", "7", nullptr, false},
        {"taken over from the language text", nullptr, "1", true},
        {"an empty value is a missing one", "", "1", true},
        {"the language text's other values", nullptr, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameworkSettings settings(Path(c.name));
        // Writes only the values a case gives, so nullptr leaves the entry missing.
        const auto store = [&](const char* entry, const char* value) {
            if (value) {
                ASSERT_TRUE(settings.WriteSetting(kProfilesSection, entry, value));
            }
        };
        store(kRecordDelaysEntry, c.fixed);
        store("Record delays", c.legacy);
        EXPECT_EQ(ReadRecordDelays(settings, "Record delays"), c.on);
        EXPECT_EQ(settings.GetSetting(kProfilesSection, "RecordDelay", ""), c.on ? "1" : "0") << "written back";
        EXPECT_EQ(settings.GetSetting(kProfilesSection, "Record delays", "missing"), c.legacy ? c.legacy : "missing")
            << "the old entry is left for older versions";
    }

    // Once under the fixed name, the option no longer depends on the language.
    FrameworkSettings settings(Path("language change"));
    ASSERT_TRUE(settings.WriteSetting(kProfilesSection, "Record delays", "1"));
    EXPECT_TRUE(ReadRecordDelays(settings, "Record delays"));
    EXPECT_TRUE(ReadRecordDelays(settings, "Enregistrer les délais"));
    ASSERT_TRUE(WriteRecordDelays(settings, false));
    EXPECT_FALSE(ReadRecordDelays(settings, "Record delays"));
    EXPECT_FALSE(ReadRecordDelays(settings, ""));
}

TEST_F(SettingsStoreTest, IniHelperTreatsAnEmptyValueAsNothing)
{
    CIniFile ini;
    ini.SetPath(Path("Skins/Main.ini"));
    // A missing entry and a stored empty value both read as nullopt.
    EXPECT_EQ(ini.GetString("SCREEN", "Link"), std::nullopt);
    ASSERT_TRUE(ini.SetString("SCREEN", "Link", ""));
    EXPECT_EQ(ini.GetString("SCREEN", "Link"), std::nullopt);
    EXPECT_EQ(ini.GetString("SCREEN", "Missing", "fallback"), "fallback");
    ASSERT_TRUE(ini.SetString("SCREEN", "Long", std::string(3000, 'z')));
    // A 3000-character value reads back cut to kValueLimit.
    EXPECT_EQ(ini.GetString("SCREEN", "Long")->size(), CIniFile::kValueLimit);

    ini.SetPath(std::string(400, 'p'));
    // A 400-character path is cut to kPathLimit.
    EXPECT_EQ(ini.Path().size(), CIniFile::kPathLimit);
}

}  // namespace
}  // namespace tavrin::profiles
