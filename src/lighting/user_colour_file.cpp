/*
 * Reads and writes the per-profile layout files in INI form through the platform's profile
 * helpers. Single settings (the selected layout, layout names and the panel flag) go through
 * one-value profile calls. Layout colours and key entries are parsed from the whole file's text in
 * one pass. A write to a layout section reads the current text, splices the new values in with
 * WithLayoutValues and replaces the file at once, and it refuses when an existing file cannot be
 * read. Key entries are stored as "R,G,B,mark" under the light's number in section "Mode<n>", and
 * each parse clamps components to 0–255.
 */
#include "lighting/user_colour_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>

#include "model/language_texts.h"
#include "platform/atomic_file.h"
#include "platform/private_profile.h"

namespace tavrin::lighting {
namespace {

// The pair "PRESENTMODE"/"mode" holds the selected layout, while "MODENAME" maps each layout
// number to its name.
constexpr const char* kSelectedSection = "PRESENTMODE";
constexpr const char* kNamesSection = "MODENAME";
// What a key's entry reads as when never saved: red with its mark set, parsed by the same path as
// a saved entry.
constexpr const char* kDefaultEntry = "255,0,0,1";
constexpr std::size_t kNumberBuffer = platform::kProfileBufferUnits;

// Each layout's section is named after its number, so layout 3 lives in section "Mode3".
std::string LayoutSection(int layout)
{
    return "Mode" + std::to_string(layout);
}

// Up to `wanted` decimal numbers separated by commas (blanks allowed around them).
template<std::size_t N> std::optional<std::array<long, N>> ParseNumbers(std::string_view text)
{
    // Numbers are read in order, each after optional blanks and a leading '+'. A minus sign is
    // left to from_chars, so "-5" reads as -5 and callers then clamp it. Nothing after the last
    // number is checked, so "255,0,0,1" read for three numbers gives 255, 0, 0 and ignores the
    // rest.
    std::array<long, N> numbers{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < N; ++i) {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        if (at < end && *at == '+')
            ++at;
        // from_chars fails on an empty field or a non-digit, as in "1,,3", and on a value too
        // large for long; any of these rejects the whole text.
        const auto [next, error] = std::from_chars(at, end, numbers[i]);
        if (error != std::errc{})
            return std::nullopt;
        at = next;
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        // A comma is required only between numbers, so "1, 2 ,3" parses while "1 2 3" does not.
        if (i + 1 < N) {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
    }
    return numbers;
}

std::uint8_t ColourByte(long value)
{
    // Out-of-range components are pinned, not wrapped: 300 gives 255 and -4 gives 0.
    return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}

std::string ReadText(const std::string& path)
{
    // A file that is missing or cannot be read gives empty text, so every read then sees its
    // defaults.
    return platform::ReadRegularFile(path, platform::kProfileFileLimit).value_or(std::string());
}

// The text to change before a write: nothing when the file is there but cannot be read, so that
// a write never replaces what it could not keep.
std::optional<std::string> TextToChange(const std::string& path)
{
    // Empty text is supplied only when the file is surely absent. If reading failed and the file
    // exists, or its existence could not be checked, the result stays empty so the caller does not
    // write.
    std::optional<std::string> text = platform::ReadRegularFile(path, platform::kProfileFileLimit);
    std::error_code error;
    if (!text && !std::filesystem::exists(path, error) && !error)
        text.emplace();
    return text;
}

// A value as read into the usual buffer: a view into the file's text or into `fallback`.
std::string_view Value(std::optional<std::string_view> value, std::string_view fallback)
{
    return platform::Utf16Prefix(value.value_or(fallback), kNumberBuffer);
}

// A key's entry as read (cut to the usual buffer); red with its mark set when never saved or not
// an entry.
KeyEntry EntryOf(std::optional<std::string_view> value, int led)
{
    // A missing value and an unparsable one end alike: the missing one parses kDefaultEntry, and
    // the unparsable one takes the same red, marked entry from value_or.
    const std::string_view read = platform::Utf16Prefix(value.value_or(kDefaultEntry), kNumberBuffer);
    return ParseKeyEntry(read, led).value_or(KeyEntry{led, RgbColour(255, 0, 0), true});
}

}  // namespace

std::optional<Colour> ParseColour(std::string_view text)
{
    // For example, "12, 300, -1" gives the colour 12,255,0.
    const auto numbers = ParseNumbers<3>(text);
    if (!numbers)
        return std::nullopt;
    return RgbColour(ColourByte((*numbers)[0]), ColourByte((*numbers)[1]), ColourByte((*numbers)[2]));
}

std::optional<KeyEntry> ParseKeyEntry(std::string_view text, int led)
{
    const auto numbers = ParseNumbers<4>(text);
    if (!numbers)
        return std::nullopt;
    // The fourth number is the mark, and any value but 0 sets it, so "0,0,255,2" is blue with the
    // mark set.
    return KeyEntry{led, RgbColour(ColourByte((*numbers)[0]), ColourByte((*numbers)[1]), ColourByte((*numbers)[2])),
        (*numbers)[3] != 0};
}

std::string FormatColour(Colour colour)
{
    // Only the three components are written; callers append the mark themselves, as
    // WithLayoutValues does.
    return std::to_string(RedOf(colour)) + "," + std::to_string(GreenOf(colour)) + "," + std::to_string(BlueOf(colour));
}

int UserColourFile::SelectedLayout(int profile) const
{
    // A file or key that is not there reads as layout 0.
    return platform::GetPrivateProfileInt(kSelectedSection, "mode", 0, PathOf(profile));
}

bool UserColourFile::WriteSelectedLayout(int profile, int layout) const
{
    return platform::WritePrivateProfileString(kSelectedSection, "mode", std::to_string(layout), PathOf(profile));
}

std::optional<std::string> UserColourFile::LayoutName(int profile, int layout) const
{
    // An absent key gives nothing here instead of a default value, which LayoutListName turns into
    // a numbered name.
    const std::optional<std::string> name
        = platform::FindProfileValue(ReadText(PathOf(profile)), kNamesSection, std::to_string(layout));
    if (!name)
        return std::nullopt;
    // As much as a read into the usual buffer holds, beside its terminator.
    return platform::CutToUtf16Units(*name, platform::kProfileBufferUnits - 1);
}

bool UserColourFile::WriteLayoutName(int profile, int layout, std::string_view name) const
{
    return platform::WritePrivateProfileString(kNamesSection, std::to_string(layout), name, PathOf(profile));
}

LayoutColours LayoutColoursIn(std::string_view text, int layout)
{
    constexpr std::array<std::string_view, 3> keys{"tool", "jcolor", "color"};
    // All three keys are found in one pass over the text; values[i] answers keys[i].
    const auto values = platform::FindProfileValues(text, LayoutSection(layout), keys);
    LayoutColours colours;
    long brush = 0;
    const std::string_view tool = Value(values[0], "0");
    // The parse result is not checked: brush stays 0 when the text has no leading digits, so only
    // a value whose leading number is exactly 1 selects Base. Anything else, missing included, is
    // Paint.
    std::from_chars(tool.data(), tool.data() + tool.size(), brush);
    colours.brush = brush == 1 ? Brush::Base : Brush::Paint;
    // Missing keys parse "0,0,0" and unparsable ones take value_or(0), so both read as colour 0.
    colours.base = ParseColour(Value(values[1], "0,0,0")).value_or(0);
    colours.paint = ParseColour(Value(values[2], "0,0,0")).value_or(0);
    return colours;
}

KeyEntry KeyEntryIn(std::string_view text, int layout, int led)
{
    const std::optional<std::string> value
        = platform::FindProfileValue(text, LayoutSection(layout), std::to_string(led));
    // The view into `value` stays valid because `value` outlives the EntryOf call.
    return EntryOf(value ? std::optional<std::string_view>(*value) : std::nullopt, led);
}

namespace {

// The keys of a layout's entries: the paintable keys' lights, the G buttons' light last, each with
// its name in the file (the light's number). Made once.
struct LayoutKeys {
    // Lights in entry order; names[i] and keys[i] belong to leds[i].
    std::vector<int> leds;
    std::vector<std::string> names;
    std::vector<std::string_view> keys;  // views of `names`
};

const LayoutKeys& TheLayoutKeys()
{
    // Built once on first use, and the language runs this initialisation only once even across
    // threads. keys holds views of names, so names must not change after keys is assigned, which
    // the const object ensures.
    static const LayoutKeys made = [] {
        LayoutKeys layout;
        for (const LitButton& button : LitButtons())
            if (PaintableLedOf(button.controlId))
                layout.leds.push_back(button.led);
        // The G buttons' light is always last, and LayoutEntriesIn relies on this when it treats
        // values.back() as that light.
        layout.leds.push_back(kGKeyLed);
        for (const int led : layout.leds)
            layout.names.push_back(std::to_string(led));
        layout.keys.assign(layout.names.begin(), layout.names.end());
        return layout;
    }();
    return made;
}

}  // namespace

std::vector<KeyEntry> LayoutEntriesIn(std::string_view text, int layout)
{
    const std::vector<int>& leds = TheLayoutKeys().leds;
    // values[k] answers leds[k], since both come from the same LayoutKeys.
    const auto values = platform::FindProfileValues(text, LayoutSection(layout), TheLayoutKeys().keys);

    std::vector<KeyEntry> entries;
    entries.reserve(leds.size());
    // Every paintable key gets an entry, defaulted when absent. The loop stops one short to leave
    // the G light to the step below.
    for (std::size_t k = 0; k + 1 < leds.size(); ++k)
        entries.push_back(EntryOf(values[k], leds[k]));
    // The G light is added only when its value is present and parses, so the result has
    // leds.size() or leds.size() - 1 entries.
    if (const auto g = values.back())
        if (const auto entry = ParseKeyEntry(platform::Utf16Prefix(*g, kNumberBuffer), kGKeyLed))
            entries.push_back(*entry);
    return entries;
}

std::string WithLayoutValues(std::string_view text, int layout,
    std::initializer_list<std::pair<const char*, std::string>> values, std::span<const KeyEntry> entries)
{
    std::vector<std::pair<std::string, std::string>> written;
    written.reserve(values.size() + entries.size());
    // Plain values come first and key entries after them, all set in the section by one
    // SetProfileValues call.
    for (const auto& [key, value] : values)
        written.emplace_back(key, value);
    for (const KeyEntry& entry : entries)
        written.emplace_back(std::to_string(entry.led), FormatColour(entry.colour) + (entry.mark ? ",1" : ",0"));
    return platform::SetProfileValues(text, LayoutSection(layout), written);
}

LayoutColours UserColourFile::ReadLayoutColours(int profile, int layout) const
{
    return LayoutColoursIn(ReadText(PathOf(profile)), layout);
}

bool UserColourFile::WriteLayoutColours(int profile, int layout, const LayoutColours& colours) const
{
    // The brush is stored as "1" for Base and "0" otherwise, the form LayoutColoursIn reads back.
    return WriteSection(profile, layout,
        {{"tool", colours.brush == Brush::Base ? "1" : "0"}, {"jcolor", FormatColour(colours.base)},
            {"color", FormatColour(colours.paint)}},
        {});
}

KeyEntry UserColourFile::ReadKeyEntry(int profile, int layout, int led) const
{
    return KeyEntryIn(ReadText(PathOf(profile)), layout, led);
}

std::vector<KeyEntry> UserColourFile::ReadLayoutEntries(int profile, int layout) const
{
    return LayoutEntriesIn(ReadText(PathOf(profile)), layout);
}

bool UserColourFile::WriteKeyEntries(int profile, int layout, std::span<const KeyEntry> entries) const
{
    // With nothing to write, the file is not touched and the call counts as done.
    if (entries.empty())
        return true;
    return WriteSection(profile, layout, {}, entries);
}

bool UserColourFile::WriteLayoutKeys(int profile, int layout, Colour base, std::span<const KeyEntry> entries) const
{
    // Of the three layout values only jcolor is replaced; tool and color keep what the file holds.
    return WriteSection(profile, layout, {{"jcolor", FormatColour(base)}}, entries);
}

bool UserColourFile::WriteSection(int profile, int layout,
    std::initializer_list<std::pair<const char*, std::string>> values, std::span<const KeyEntry> entries) const
{
    // Read, change, replace: the current text is read, the layout section is edited in memory, and
    // the whole file is written at once.
    const std::string path = PathOf(profile);
    const std::optional<std::string> text = TextToChange(path);
    // The file exists but could not be read, so writing now would lose its contents.
    if (!text)
        return false;
    std::string error;
    // The error text is not passed on; callers learn only success or failure.
    return platform::WriteFileAtomically(path, WithLayoutValues(*text, layout, values, entries), error);
}

std::string LayoutListName(const std::optional<std::string>& given, int layout, std::string_view numbered)
{
    if (given && !given->empty())
        return *given;
    // Layouts are stored 0–9 and listed 1–10. Layout 4 is listed with number 5, either put into
    // the language text or as "5" alone when formatting fails.
    const unsigned number = static_cast<unsigned>(layout) + 1;
    return model::FormatNumber(numbered, number).value_or(std::to_string(number));
}

std::string UserColourPrefix(const std::string& documentsFolder)
{
    // PathOf appends the profile and extension, so profile 3 gives
    // ".../Tavrin_R2T/UserDengColor_3.userd".
    return documentsFolder + "/Tavrin_R2T/UserDengColor_";
}

std::string PanelFile(const std::string& documentsFolder)
{
    return documentsFolder + "/Tavrin_R2T/wskb.ini";
}

bool ReadPanelOpen(const std::string& path)
{
    // Only exactly 1 means open; a missing key reads 0, and any other number counts as closed.
    return platform::GetPrivateProfileInt("KEYCOLOR", "DengCheck", 0, path) == 1;
}

bool WritePanelOpen(const std::string& path, bool open)
{
    return platform::WritePrivateProfileString("KEYCOLOR", "DengCheck", open ? "1" : "0", path);
}

}  // namespace tavrin::lighting
