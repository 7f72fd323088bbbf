#include "platform/typing_layout.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace tavrin::platform {
namespace {

// XKB numbers keys as the Linux key code plus 8.
constexpr xkb_keycode_t kXkbKeycodeOffset = 8;
constexpr std::uint16_t kTabKey = 15;
constexpr std::uint16_t kEnterKey = 28;
constexpr std::uint16_t kRightAlt = 100;
constexpr xkb_keycode_t kXkbLevelThreeOnly = 92;  // <LVL3>: no key of a keyboard sends it

struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};

std::string Unquoted(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// KEY=value lines of a shell-style file such as /etc/default/keyboard.
void ReadKeyboardConfig(const std::string& file, LayoutNames& names)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || line.starts_with('#'))
            continue;
        const std::string key = line.substr(0, equals);
        std::string value = Unquoted(line.substr(equals + 1));
        if (key == "XKBMODEL")
            names.model = value;
        else if (key == "XKBLAYOUT")
            names.layout = value;
        else if (key == "XKBVARIANT")
            names.variant = value;
        else if (key == "XKBOPTIONS")
            names.options = value;
    }
}

// Of a list such as "de,us", the first: the group typed in when the desktop starts.
std::string FirstOfList(const std::string& list)
{
    return list.substr(0, list.find(','));
}

}  // namespace

LayoutNames SessionLayoutNames(const std::string& configFile)
{
    LayoutNames names;
    ReadKeyboardConfig(configFile, names);
    const auto fromEnvironment = [](const char* variable, std::string& name) {
        if (const char* value = std::getenv(variable); value && *value)
            name = value;
    };
    fromEnvironment("XKB_DEFAULT_RULES", names.rules);
    fromEnvironment("XKB_DEFAULT_MODEL", names.model);
    fromEnvironment("XKB_DEFAULT_LAYOUT", names.layout);
    fromEnvironment("XKB_DEFAULT_VARIANT", names.variant);
    fromEnvironment("XKB_DEFAULT_OPTIONS", names.options);
    names.layout = FirstOfList(names.layout);
    names.variant = FirstOfList(names.variant);
    return names;
}

std::optional<TypingLayout> TypingLayout::Load(const LayoutNames& names)
{
    // No environment: the names asked for are the only ones used.
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return std::nullopt;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const auto orNull = [](const std::string& name) { return name.empty() ? nullptr : name.c_str(); };
    const xkb_rule_names rule{
        orNull(names.rules), orNull(names.model), orNull(names.layout), orNull(names.variant), orNull(names.options)};
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &rule, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;

    TypingLayout layout;
    layout.name_ = names.layout.empty() ? "us" : names.layout;
    if (!names.variant.empty())
        layout.name_.append("(").append(names.variant).append(")");
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    // The third level is selected by AltGr (Right Alt) where the layout puts it there, else by the
    // first real key that selects it (not XKB's key-less <LVL3>); it sets Mod5 in the usual layouts.
    xkb_mod_mask_t levelThree = 0;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap.get());
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), 255 + kXkbKeycodeOffset);
    const auto selectsLevelThree = [&](xkb_keycode_t code) {
        const xkb_keysym_t* syms = nullptr;
        return code >= kXkbKeycodeOffset && code <= last
            && xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, 0, &syms) == 1
            && syms[0] == XKB_KEY_ISO_Level3_Shift;
    };
    if (selectsLevelThree(kRightAlt + kXkbKeycodeOffset))
        layout.levelThreeKey_ = kRightAlt;
    for (xkb_keycode_t code = first; code <= last && !layout.levelThreeKey_; ++code)
        if (code != kXkbLevelThreeOnly && selectsLevelThree(code))
            layout.levelThreeKey_ = static_cast<std::uint16_t>(code - kXkbKeycodeOffset);
    if (layout.levelThreeKey_) {
        const xkb_mod_index_t mod5 = xkb_keymap_mod_get_index(keymap.get(), "Mod5");
        if (mod5 != XKB_MOD_INVALID)
            levelThree = 1u << mod5;
    }

    for (xkb_keycode_t code = first; code <= last; ++code) {
        if (code < kXkbKeycodeOffset + 1)
            continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap.get(), code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), code, 0, level, &syms) != 1)
                continue;
            const std::uint32_t character = xkb_keysym_to_utf32(syms[0]);
            if (character < 0x20 || character == 0x7f)
                continue;
            // The fewest modifiers that reach this level, using Shift and the third level only.
            std::array<xkb_mod_mask_t, 8> masks{};
            const std::size_t count
                = xkb_keymap_key_get_mods_for_level(keymap.get(), code, 0, level, masks.data(), masks.size());
            std::optional<xkb_mod_mask_t> best;
            for (std::size_t i = 0; i < count; ++i)
                if ((masks[i] & ~(shift | levelThree)) == 0
                    && (!best || std::popcount(masks[i]) < std::popcount(*best)))
                    best = masks[i];
            if (!best)
                continue;
            const TypedKey key{
                static_cast<std::uint16_t>(code - kXkbKeycodeOffset), (*best & shift) != 0, (*best & levelThree) != 0};
            // Of the keys that type it, the one with the fewest modifiers; then the lowest key.
            const auto [at, added] = layout.keys_.emplace(character, key);
            if (!added && std::popcount(*best) < at->second.shift + at->second.levelThree)
                at->second = key;
        }
    }
    layout.keys_[U'\t'] = TypedKey{kTabKey};
    layout.keys_[U'\n'] = TypedKey{kEnterKey};
    return layout;
}

std::optional<TypedKey> TypingLayout::KeyFor(char32_t character) const
{
    const auto found = keys_.find(character);
    if (found == keys_.end())
        return std::nullopt;
    return found->second;
}

}  // namespace tavrin::platform
