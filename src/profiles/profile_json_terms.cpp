/*
 * Translates between profile values and the names the JSON form of a profile uses, and writes
 * strings in that form. The constructor first fills keyCodes_ with every named row of the key
 * table, and then fills keyNames_ through KeyCode so that a name is kept only if it reads back as
 * its own code. Media names are then derived through KeyName, so keyNames_ must be filled before
 * mediaNames_. A value with no such name is written as "key XXX" (hex) or "record N" (decimal),
 * which NumberAfter parses back. Hints for unknown names pick the closest known name by case-blind
 * edit distance.
 */
#include "profiles/profile_json_terms.h"

#include <algorithm>
#include <cstdio>

#include "model/assignable_functions.h"
#include "model/language_texts.h"
#include "model/macro_record.h"
#include "model/text_encoding.h"

namespace tavrin::profiles {

namespace {

constexpr std::string_view kKeyPrefix = "key ";
constexpr std::string_view kRecordPrefix = "record ";

// A decimal or hexadecimal number of at most `digits` digits after `prefix`, and nothing else.
std::optional<std::uint32_t> NumberAfter(std::string_view name, std::string_view prefix, int base, std::size_t digits)
{
    // The prefix match is case-sensitive, so "Key 01A" is rejected.
    if (name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view number = name.substr(prefix.size());
    // The digit limit also bounds the value, so it cannot overflow: three hex digits reach at most
    // 0xFFF and three decimal digits at most 999.
    if (number.empty() || number.size() > digits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : number) {
        int digit = -1;
        // Only uppercase hex letters are accepted, matching the %03X output of KeyName: "key 01A"
        // gives 0, then 1, then 1*16+10 = 26, while "key 01a" is rejected.
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// Returns the first match, so a name listed twice maps to its lowest index; empty entries never
// match anything.
std::optional<std::uint32_t> IndexIn(const std::vector<std::string>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && names[i] == name)
            return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

// A name that reads back as its own index: a list that names two entries alike keeps the first.
std::optional<std::string> NameIn(const std::vector<std::string>& names, std::uint32_t index)
{
    // For names {"A","B","A"}, index 2 finds "A" back at 0, not 2, so it gets no name.
    if (index >= names.size() || names[index].empty() || IndexIn(names, names[index]) != index)
        return std::nullopt;
    return names[index];
}

// Lowers ASCII letters only; other bytes, including those of UTF-8 sequences, are kept as they
// are.
std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Edits (insertions, deletions, replacements) between two short texts.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Levenshtein distance kept in a single row: before row[j] is overwritten it holds the
    // previous row's value, and `diagonal` carries the previous row's value at j-1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The three terms are a deletion (from above), an insertion (from the left) and a
            // match or substitution (from the diagonal); "cpy" against "copy" gives 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

constexpr std::size_t kHintLength = 40;
constexpr std::size_t kHintEdits = 2;

template<typename Names> std::string HintFrom(std::string_view name, const Names& names)
{
    // Names over 40 characters get no hint, which bounds the quadratic cost of EditDistance.
    if (name.size() > kHintLength)
        return {};
    const std::string wanted = Lowered(name);
    std::string best;
    // Starting one past kHintEdits accepts only distances of 0 to 2, and the strict < keeps the
    // earliest candidate among equal distances.
    std::size_t bestDistance = kHintEdits + 1;
    for (const auto& candidate : names) {
        const std::string_view known(candidate);
        if (known.empty() || known.size() > kHintLength)
            continue;
        const std::size_t distance = EditDistance(wanted, Lowered(known));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

}  // namespace

std::string ProfileJsonTerms::KeyHint(std::string_view name) const
{
    // The map iterates in no fixed order; sorting the views makes ties go to the alphabetically
    // first name.
    std::vector<std::string_view> names;
    names.reserve(keyCodes_.size());
    for (const auto& entry : keyCodes_)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());  // the same hint whatever the table's order
    return HintFrom(name, names);
}

std::string ProfileJsonTerms::MediaHint(std::string_view name) const
{
    return HintFrom(name, mediaNames_);
}

std::string ProfileJsonTerms::FunctionHint(std::string_view name) const
{
    return HintFrom(name, functionNames_);
}

ProfileJsonTerms::ProfileJsonTerms(const model::LanguageTexts& english)
{
    // Every named row goes into keyCodes_, row 0 included; if two rows share a name, emplace keeps
    // the row inserted first.
    for (std::size_t index = 0; index < model::kKeyTableRows; ++index) {
        const std::string_view name = model::KeyTableRow(static_cast<model::KeyIndex>(index)).englishName;
        if (!name.empty())
            keyCodes_.emplace(std::string(name), model::CodeFromIndex(static_cast<model::KeyIndex>(index)));
    }
    // 0x1000 slots cover codes 0 to 0xFFF, exactly what "key XXX" with three hex digits can
    // express.
    keyNames_.resize(0x1000);
    // Starts at row 1, so row 0 never gets a name in keyNames_.
    for (std::size_t index = 1; index < model::kKeyTableRows; ++index) {
        const std::string_view name = model::KeyTableRow(static_cast<model::KeyIndex>(index)).englishName;
        const model::KeyCode code = model::CodeFromIndex(static_cast<model::KeyIndex>(index));
        // Requires the code to map back to this row and the name to look up to this code, so a
        // name shared by several rows is stored only for the row that won the emplace above.
        if (!name.empty() && code < keyNames_.size() && model::IndexFromCode(code) == index && KeyCode(name) == code)
            keyNames_[code] = name;
    }
    for (std::size_t n = 0; n < model::kMediaFunctionCount; ++n) {
        const auto media = model::MediaFunction(static_cast<int>(n));
        // KeyName gives "key 0XX" for a code without a readable name and nothing only above 0xFFF,
        // where the entry becomes empty.
        mediaNames_.push_back(media ? KeyName(media->code).value_or("") : "");
    }
    for (std::size_t n = 0; n < model::kFunctionKeyCount; ++n) {
        const auto key = model::FunctionKeyName(static_cast<int>(n));
        std::string text = key ? english.Text(*key, 0) : std::string();
        // A missing English text becomes an empty entry, which NameIn and IndexIn never match.
        functionNames_.push_back(text == model::kMissingText ? std::string() : text);
    }
}

std::optional<std::string> ProfileJsonTerms::KeyName(std::uint32_t code) const
{
    // Example: code 26 has no stored name, so it becomes "key 01A", which KeyCode reads back as
    // 26.
    if (code >= keyNames_.size())
        return std::nullopt;
    if (!keyNames_[code].empty())
        return std::string(keyNames_[code]);
    char text[16];
    std::snprintf(text, sizeof text, "key %03X", static_cast<unsigned>(code));
    return text;
}

std::optional<model::KeyCode> ProfileJsonTerms::KeyCode(std::string_view name) const
{
    // A listed name is tried before the numeric form; the transparent hash lets the view be looked
    // up without building a string.
    if (const auto found = keyCodes_.find(name); found != keyCodes_.end())
        return found->second;
    if (const auto code = NumberAfter(name, kKeyPrefix, 16, 3))
        return static_cast<model::KeyCode>(*code);
    return std::nullopt;
}

std::string ProfileJsonTerms::RecordName(std::size_t record) const
{
    // Record indices are key table indices; the Record() check means only a name that reads back
    // as this same record is used, and anything else becomes "record N", for example "record 7".
    if (record < model::kKeyTableRows) {
        const model::KeyCode code = model::CodeFromIndex(static_cast<model::KeyIndex>(record));
        const std::string_view name = model::KeyTableRow(static_cast<model::KeyIndex>(record)).englishName;
        if (code != model::kNoKey && !name.empty() && Record(name) == record)
            return std::string(name);
    }
    return std::string(kRecordPrefix) + std::to_string(record);
}

std::optional<std::size_t> ProfileJsonTerms::Record(std::string_view name) const
{
    if (const auto code = keyCodes_.find(name); code != keyCodes_.end()) {
        const model::KeyIndex index = model::IndexFromCode(code->second);
        // Index 0 and indices past the table fall through to the numeric form.
        if (index != 0 && index < model::kKeyTableRows)
            return index;
    }
    // Leading zeros are accepted, so "record 007" also reads as 7, while RecordName writes plain
    // "record 7".
    if (const auto record = NumberAfter(name, kRecordPrefix, 10, 3); record && *record < model::kRecordsPerBlock)
        return *record;
    return std::nullopt;
}

std::optional<std::string> ProfileJsonTerms::MediaName(std::uint32_t index) const
{
    return NameIn(mediaNames_, index);
}

std::optional<std::uint32_t> ProfileJsonTerms::MediaIndex(std::string_view name) const
{
    return IndexIn(mediaNames_, name);
}

std::optional<std::string> ProfileJsonTerms::FunctionName(std::uint32_t index) const
{
    return NameIn(functionNames_, index);
}

std::optional<std::uint32_t> ProfileJsonTerms::FunctionIndex(std::string_view name) const
{
    return IndexIn(functionNames_, name);
}

std::optional<std::string_view> ProfileJsonTerms::PlayModeName(std::uint16_t mode)
{
    switch (mode) {
    case model::PLAY_ONCE:
        return "once";
    case model::PLAY_REPEAT:
        return "repeat";
    case model::PLAY_UNTIL_KEY_AGAIN:
        return "until-pressed-again";
    default:
        return std::nullopt;
    }
}

std::optional<std::uint16_t> ProfileJsonTerms::PlayMode(std::string_view name)
{
    // Returns the first mode whose name equals `name`; a mode with no name yields an empty
    // optional, which never compares equal to a string.
    for (std::uint16_t mode = 0; mode <= model::PLAY_UNTIL_KEY_AGAIN; ++mode)
        if (PlayModeName(mode) == name)
            return mode;
    return std::nullopt;
}

model::KeyRecord DefaultRecordOf(int profile, std::size_t record)
{
    model::KeyRecord blank{};
    // A profile outside 0..kJsonProfiles-1, or a record that is not a G-key record, stays all
    // zero.
    if (profile >= 0 && profile < kJsonProfiles && model::IsGKeyRecord(record)) {
        // The offset from the first G record is split into the remainder (position within a bank)
        // and the quotient (bank), in that order of arguments.
        const std::size_t g = record - model::kFirstGRecord;
        blank.aux = model::GCode(
            static_cast<int>(g % model::kGRecordsPerBank), static_cast<int>(g / model::kGRecordsPerBank));
    }
    return blank;
}

std::optional<int> GKeyOfName(std::string_view name)
{
    // Maps "G1".."G9" to 0..8; "G0", "G10" and lowercase "g1" give nothing.
    if (name.size() == 2 && name[0] == 'G' && name[1] >= '1' && name[1] <= '9')
        return name[1] - '1';
    return std::nullopt;
}

void AppendJsonString(std::string& out, std::u16string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Printable ASCII needs no escape: it goes over in runs.
        std::size_t run = i;
        while (run < text.size() && text[run] >= 0x20 && text[run] < 0x7F && text[run] != u'"' && text[run] != u'\\')
            ++run;
        if (run > i) {
            // Through a small buffer: growing the string to size first would fill it with zeros
            // only to overwrite them.
            char narrow[256];
            while (i < run) {
                // Copies at most 256 units per pass; a longer run simply takes several passes.
                const std::size_t count = std::min(run - i, sizeof narrow);
                for (std::size_t k = 0; k < count; ++k)
                    narrow[k] = static_cast<char>(text[i + k]);
                out.append(narrow, count);
                i += count;
            }
            // Stops once the run reaches the end, so text[i] below is never read past the string.
            if (i == text.size())
                break;
        }
        // Here `unit` is the unit that ended the run: a control character, DEL, a quote, a
        // backslash or a non-ASCII unit.
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool paired = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        char escaped[8];
        if (paired) {
            // The ++i consumes the low surrogate. Example: D83D DE00 gives 0x10000 + (0x3D << 10)
            // + 0x200 = 0x1F600, written as F0 9F 98 80.
            const char32_t point = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[++i]} - 0xDC00);
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            out += escaped;
        } else if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit == u'\n') {
            out += "\\n";
        } else if (unit == u'\t') {
            out += "\\t";
        } else if (unit == u'\r') {
            out += "\\r";
        } else if (unit < 0x20 || unit == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            out += escaped;
        } else if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            // Three-byte UTF-8: U+20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    out += '"';
}

void AppendJsonString(std::string& out, std::string_view utf8)
{
    // Converting to UTF-16 first lets both overloads share the escaping above.
    AppendJsonString(out, model::Utf16FromUtf8(utf8));
}

}  // namespace tavrin::profiles
