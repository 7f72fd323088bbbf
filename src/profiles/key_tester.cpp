/*
 * Maps what the keyboard sends back onto the picture's buttons. PressKey lights every key button
 * whose record in the active profile sends the received code. PressGKey lights the press's G
 * button. Both read under applied.lock and add what they lit to tested_, so Untested counts down.
 */
#include "profiles/key_tester.h"

#include <mutex>
#include <optional>

#include "model/assignable_functions.h"
#include "model/key_button_tips.h"
#include "model/language_texts.h"

namespace tavrin::profiles {

using namespace tavrin::model;

inline constexpr const char* kNoKeySendsItText = "IDS_KEY_TESTER_NOT_ALONE";

namespace {

// The key code a record makes the keyboard send, when it is one key: the key itself, the key it
// is set to, or a media function's key. Nothing for what is no single key (a macro, a function
// key's combination, a text) or nothing at all (a disabled key).
std::optional<KeyCode> SentKey(KeyCode own, const KeyRecord& record)
{
    switch (record.kind) {
    case KIND_DEFAULT:
        return own;
    case KIND_KEY:
        return static_cast<KeyCode>(record.value);
    // The record's value indexes MediaFunction; a value it does not know sends nothing.
    case KIND_MEDIA:
        if (const auto media = MediaFunction(static_cast<int>(record.value)))
            return media->code;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Only profiles 0 to 2 are read from the applied copy; any other value falls back to an unassigned
// record.
bool OnProfile(int activeProfile)
{
    return activeProfile >= 0 && activeProfile < 3;
}

// Separates the tips of several lit keys: "A" and then "B" give "A; B".
void Join(std::string& said, const std::string& part)
{
    if (!said.empty())
        said += "; ";
    said += part;
}

}  // namespace

const std::vector<int>& KeyTester::Buttons()
{
    // Built on the first call: kGKeyCount G ids (0 for a G key with no button), then the key
    // buttons.
    static const std::vector<int> buttons = [] {
        std::vector<int> all;
        for (int g = 0; g < static_cast<int>(kGKeyCount); ++g)
            all.push_back(GButtonId(g).value_or(0));
        for (const KeyButton& button : KeyButtonsInOrder())
            all.push_back(button.controlId);
        return all;
    }();
    return buttons;
}

KeyTesterPress KeyTester::PressKey(KeyCode code, ProfileData& applied, int activeProfile, LanguageTexts& texts)
{
    KeyTesterPress press;
    {
        std::lock_guard lock(applied.lock);
        // Off a profile, each key reads as unassigned, so SentKey gives its own code and only keys
        // with that code light.
        const KeyRecord unassigned{};
        for (const KeyButton& button : KeyButtonsInOrder()) {
            const KeyRecord& record
                = OnProfile(activeProfile) ? applied.Record(activeProfile, IndexFromCode(button.code)) : unassigned;
            if (SentKey(button.code, record) != code)
                continue;
            press.lit.push_back(button.controlId);
            Join(press.said, KeyTip(DisplayedName(button.code, texts), record, applied.macros, texts));
        }
    }
    if (press.lit.empty())
        press.said = DisplayedName(code, texts) + texts.Text(kNoKeySendsItText);
    tested_.insert(press.lit.begin(), press.lit.end());
    return press;
}

KeyTesterPress KeyTester::PressGKey(
    device::GKeyPress press, ProfileData& applied, int activeProfile, LanguageTexts& texts)
{
    KeyTesterPress shown;
    const std::optional<int> button = GButtonId(press.gIndex);
    // A press with no G button, or with a bank other than 0 or 1, shows nothing and marks nothing
    // tested.
    if (!button || press.bank < 0 || press.bank > 1)
        return shown;
    const KeyRecord unassigned{};
    std::lock_guard lock(applied.lock);
    const KeyRecord& record
        = OnProfile(activeProfile) ? applied.Record(activeProfile, GRecord(press.gIndex, press.bank)) : unassigned;
    shown.lit.push_back(*button);
    shown.said = KeyTip(GTipName(press.gIndex), record, applied.macros, texts);
    tested_.insert(*button);
    return shown;
}

}  // namespace tavrin::profiles
