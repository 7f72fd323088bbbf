// The words of the JSON form of a profile file, shared by its writer and its reader: the names of
// keys, records, media functions, function keys and play modes, each of which reads back to the
// one value it was written for, and how strings are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/key_record.h"
#include "model/key_table.h"

namespace tavrin::model {
class LanguageTexts;
}

namespace tavrin::profiles {

inline constexpr std::string_view kProfileJsonFormat = "tavrin-profiles";
inline constexpr std::int64_t kProfileJsonVersion = 1;
// The profiles the form names, 1 to 3: the first three blocks of a file (the fourth is kept only
// by files, so the form carries it as raw bytes).
inline constexpr int kJsonProfiles = 3;

class ProfileJsonTerms {
public:
    // Function-key names are the English language texts; `english` may lack them, and then those
    // functions are written as numbers.
    explicit ProfileJsonTerms(const model::LanguageTexts& english);

    // A key code's name ("Caps Lock"), or "key 0XX" for a code whose name would read back as
    // another; nothing above 0xFFF.
    std::optional<std::string> KeyName(std::uint32_t code) const;
    std::optional<model::KeyCode> KeyCode(std::string_view name) const;

    // A record of a profile (0-511) in the "keys" object: its key's name, or "record N". G keys'
    // records are named by the G-key objects instead.
    std::string RecordName(std::size_t record) const;
    std::optional<std::size_t> Record(std::string_view name) const;

    std::optional<std::string> MediaName(std::uint32_t index) const;
    std::optional<std::uint32_t> MediaIndex(std::string_view name) const;
    std::optional<std::string> FunctionName(std::uint32_t index) const;
    std::optional<std::uint32_t> FunctionIndex(std::string_view name) const;

    // A hint for a name that is none of these: " (did you mean \"Copy\"?)" when one known name is
    // the same but for case or two letters; empty otherwise.
    std::string KeyHint(std::string_view name) const;
    std::string MediaHint(std::string_view name) const;
    std::string FunctionHint(std::string_view name) const;

    static std::optional<std::string_view> PlayModeName(std::uint16_t mode);
    static std::optional<std::uint16_t> PlayMode(std::string_view name);

private:
    // Looked up by views, without a string made for each name read.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, model::KeyCode, NameHash, std::equal_to<>> keyCodes_;
    // The name of each code up to 0xFFF that reads back as that code; empty for the others.
    std::vector<std::string_view> keyNames_;
    std::vector<std::string> mediaNames_;
    std::vector<std::string> functionNames_;
};

// What a record holds when nothing is assigned: a G key's record in a profile carries its G code in
// aux, as the keyboard reads it; every other field is zero.
model::KeyRecord DefaultRecordOf(int profile, std::size_t record);

// "G1" to "G9" for the nine records of a bank; nothing for another name.
std::optional<int> GKeyOfName(std::string_view name);

// `text` as a JSON string, quotes included: UTF-8, with lone surrogates as \u escapes so that they
// read back as they were.
void AppendJsonString(std::string& out, std::u16string_view text);
void AppendJsonString(std::string& out, std::string_view utf8);

}  // namespace tavrin::profiles
