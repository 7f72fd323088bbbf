// The language files that ship with the program: every language has every entry that English has,
// with the same placeholders, and the texts the program looks up exist, every key its code names
// among them.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

#include "model/language_texts.h"
#include "platform/atomic_file.h"
#include "profiles/settings_store.h"

namespace tavrin::model {
namespace {

using Entries = std::map<std::string, std::string>;  // "section/key" → raw value

// Parses an INI file into section/key entries. At most 1 << 20 bytes are read, and lines are split
// on '\n' only, so a '\r' before it stays in the value. Blank lines and lines starting with ';'
// are skipped, and a repeated key keeps its last value.
Entries ReadEntries(const std::string& path)
{
    Entries entries;
    const auto text = platform::ReadWholeFile(path, 1 << 20);
    EXPECT_TRUE(text) << path;
    // An unreadable file gives an empty map; the EXPECT above has already recorded the failure.
    if (!text)
        return entries;
    std::string section;
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        const std::string line = text->substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Entries before any section header get an empty section, giving keys like "/NAME".
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            entries[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entries;
}

// Collects %, optional digits and one of d, s, u, x or X, in order of appearance. Two values
// compare equal only if they use the same placeholders in the same order.
std::vector<std::string> Placeholders(const std::string& value)
{
    static const std::regex placeholder("%[0-9]*[dsuxX]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(value.begin(), value.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

const std::string kData = TAVRIN_DATA_FOLDER;

TEST(LanguageFiles, EveryLanguageHasEveryEntryWithItsPlaceholders)
{
    const Entries english = ReadEntries(kData + "/Lang0409.ini");
    // Guards against a missing or nearly empty English file letting the comparison below pass
    // without checking anything.
    ASSERT_GT(english.size(), 250u);
    // Starts at index 1 and compares each later supported language against Lang0409.ini.
    for (int index = 1; index < kSupportedLanguageCount; ++index) {
        const std::string path = LanguageFilePath(kData + "/", kSupportedLanguages[static_cast<std::size_t>(index)]);
        SCOPED_TRACE(path);
        const Entries translated = ReadEntries(path);
        for (const auto& [key, value] : english) {
            const auto found = translated.find(key);
            ASSERT_NE(found, translated.end()) << key;
            EXPECT_FALSE(found->second.empty()) << key;
            EXPECT_EQ(Placeholders(found->second), Placeholders(value)) << key;
        }
        // Every English key was found above, so equal sizes leave no room for extra keys.
        EXPECT_EQ(translated.size(), english.size()) << "entries that English does not have";
    }
}

TEST(LanguageFiles, HoldTheTextsThatStartUpShows)
{
    profiles::SettingsKey unusedKey;
    LanguageTexts texts(kData + "/", unusedKey, 1033);
    // Each of the three texts must resolve to a nonempty text in every supported language, index 0
    // included.
    for (int index = 0; index < kSupportedLanguageCount; ++index) {
        SCOPED_TRACE(index);
        for (const char* key : {"IDS_MAIN_CAPTION", "IDS_MAIN_DEVICE_PROMRT", "IDS_KEYBOARD_UNKNOWN"}) {
            const std::string text = texts.Text(key, index);
            EXPECT_NE(text, kMissingText) << key;
            EXPECT_FALSE(text.empty()) << key;
        }
    }
    EXPECT_EQ(texts.Text("IDS_KEYBOARD_EQU", 0), "=");
}

TEST(LanguageFiles, HaveEveryKeyTheCodeNames)
{
    const Entries english = ReadEntries(kData + "/Lang0409.ini");
    // A key named whole in a string of the code; a prefix that code completes ends with '_'.
    const std::regex named("\"(IDS_[A-Za-z0-9_]*[A-Za-z0-9])\"");
    std::size_t keys = 0;
    // Walks the .cpp and .h files of the source tree. The regex needs a final letter or digit, so
    // prefixes ending in '_' are passed over.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TAVRIN_SOURCE_FOLDER)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream file(entry.path());
        std::stringstream code;
        code << file.rdbuf();
        const std::string text = code.str();
        for (std::sregex_iterator match(text.begin(), text.end(), named), end; match != end; ++match) {
            ++keys;
            // ReadEntries stores keys with their section, hence the TEXT/ prefix.
            EXPECT_TRUE(english.contains("TEXT/" + (*match)[1].str()))
                << (*match)[1].str() << " in " << entry.path().string();
        }
    }
    // More than 300 matches show that the walk and the regex found the code's keys at all.
    EXPECT_GT(keys, 300u);
}

}  // namespace
}  // namespace tavrin::model
