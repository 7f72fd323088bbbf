// The user's per-key colour layouts on disk: one INI file per profile holding ten named layouts
// (brush, base colour, paint colour and every key's colour with its base-colour mark) and the
// layout last selected; and the file that remembers whether the lighting panel was open.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lighting/key_colours.h"

namespace tavrin::lighting {

inline constexpr int kUserLayoutCount = 10;

struct LayoutColours {
    Brush brush = Brush::Paint;
    Colour base = 0;
    Colour paint = 0;
    bool operator==(const LayoutColours&) const = default;
};

// "R,G,B" and "R,G,B,mark" as the files hold them: nothing unless every number is there (values
// beyond 255 count as 255; any mark but 0 counts as 1).
std::optional<Colour> ParseColour(std::string_view text);
std::optional<KeyEntry> ParseKeyEntry(std::string_view text, int led);
std::string FormatColour(Colour colour);

// The same reads and writes on a layout file's text in memory, for any text: what a read cannot
// parse reads as the default, and a write keeps every other line as it was.
LayoutColours LayoutColoursIn(std::string_view text, int layout);
KeyEntry KeyEntryIn(std::string_view text, int layout, int led);
std::vector<KeyEntry> LayoutEntriesIn(std::string_view text, int layout);
// `text` with `values` (key, value) and `entries` written into the layout's section, in one pass.
std::string WithLayoutValues(std::string_view text, int layout,
    std::initializer_list<std::pair<const char*, std::string>> values, std::span<const KeyEntry> entries);

class UserColourFile {
public:
    // Files are `prefix` + profile + ".userd".
    explicit UserColourFile(std::string prefix)
        : prefix_(std::move(prefix))
    {
    }

    std::string PathOf(int profile) const { return prefix_ + std::to_string(profile) + ".userd"; }

    int SelectedLayout(int profile) const;
    bool WriteSelectedLayout(int profile, int layout) const;
    // The name the user gave layout `layout`; nothing when none was given.
    std::optional<std::string> LayoutName(int profile, int layout) const;
    bool WriteLayoutName(int profile, int layout, std::string_view name) const;
    LayoutColours ReadLayoutColours(int profile, int layout) const;
    bool WriteLayoutColours(int profile, int layout, const LayoutColours& colours) const;
    // A key never saved is red with its mark set.
    KeyEntry ReadKeyEntry(int profile, int layout, int led) const;
    // The entries of the 104 key buttons in the button order, then Fn, read in one pass; then the
    // G buttons' light when the layout holds it (a layout kept before it was saved whole may not).
    std::vector<KeyEntry> ReadLayoutEntries(int profile, int layout) const;
    // Written in one replacement of the file; false when it could not be written (it is then as
    // it was).
    bool WriteKeyEntries(int profile, int layout, std::span<const KeyEntry> entries) const;
    // The base colour and `entries` of a layout, in one replacement of the file.
    bool WriteLayoutKeys(int profile, int layout, Colour base, std::span<const KeyEntry> entries) const;

private:
    // `values` (key, value) and `entries` into the layout's section.
    bool WriteSection(int profile, int layout, std::initializer_list<std::pair<const char*, std::string>> values,
        std::span<const KeyEntry> entries) const;

    std::string prefix_;
};

// How layout `layout` (0–9) is listed: the name the user gave it, else `numbered` (a language text
// with one number) with its number 1–10 put in, else that number alone. An empty name counts as
// none, so that every entry of the list can be told apart.
std::string LayoutListName(const std::optional<std::string>& given, int layout, std::string_view numbered);

// The user's own files, beside the working file in the documents folder (the program's folder may
// be shared and read-only): the layout files' prefix and the panel's file.
std::string UserColourPrefix(const std::string& documentsFolder);
std::string PanelFile(const std::string& documentsFolder);

// Whether the lighting panel was left open ("DengCheck" of section "KEYCOLOR" reads 1).
bool ReadPanelOpen(const std::string& path);
bool WritePanelOpen(const std::string& path, bool open);

}  // namespace tavrin::lighting
