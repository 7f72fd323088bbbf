// How the desktop's keyboard layout types each character: the key and the shift levels that give
// it, found through xkbcommon from the layout's names. A virtual keyboard's keys are turned into
// characters by the desktop's layout, so text is typed as keys of that same layout.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavrin::platform {

// The layout's names, as XKB knows them (empty: the default).
struct LayoutNames {
    std::string rules, model, layout, variant, options;
};

// The names the desktop's layout most likely has: XKB_DEFAULT_* from the environment where set,
// else the system's keyboard configuration (/etc/default/keyboard, or `configFile`), else the
// default ("us").
LayoutNames SessionLayoutNames(const std::string& configFile = "/etc/default/keyboard");

// A character as keys: the key (a Linux key code) with Shift and/or the third level's key held.
struct TypedKey {
    std::uint16_t key = 0;
    bool shift = false;
    bool levelThree = false;
    bool operator==(const TypedKey&) const = default;
};

class TypingLayout {
public:
    // The layout of `names`, in its first group; nothing when XKB has no such layout.
    static std::optional<TypingLayout> Load(const LayoutNames& names);

    // The keys that type `character` (a Unicode code point); nothing when the layout cannot.
    // Tab and line feed are the Tab and Enter keys.
    std::optional<TypedKey> KeyFor(char32_t character) const;
    // The key that selects the third level (AltGr on most layouts); 0 when the layout has none.
    std::uint16_t LevelThreeKey() const { return levelThreeKey_; }
    const std::string& Name() const { return name_; }

private:
    std::unordered_map<char32_t, TypedKey> keys_;
    std::uint16_t levelThreeKey_ = 0;
    std::string name_;
};

}  // namespace tavrin::platform
