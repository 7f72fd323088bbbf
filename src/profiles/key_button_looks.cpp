/*
 * Builds the looks of the picture's buttons for one profile and bank of the working copy. The G
 * buttons come first, then the key buttons in button order. Each button is marked when its record
 * is not default and gets a tip from KeyTip.
 */
#include "profiles/key_button_looks.h"

#include <mutex>
#include <utility>

#include "profiles/g_key_notices.h"

namespace tavrin::profiles {

using namespace tavrin::model;

std::vector<ButtonLook> KeyButtonLooks(ProfileData& working, int profile, int bank, model::LanguageTexts& texts)
{
    std::vector<ButtonLook> looks;
    // The lock is held across both loops, so every look comes from one state of the working copy.
    std::lock_guard lock(working.lock);
    for (int g = 0; g < static_cast<int>(kGKeyCount); ++g) {
        const KeyRecord& record = working.Record(profile, GRecord(g, bank));
        std::string tip = KeyTip(GTipName(g), record, working.macros, texts);
        // The keyboard keeps no G key's record: the program performs them.
        if (record.kind != KIND_DEFAULT && !tip.empty())
            tip.append("\n").append(texts.Text(kGKeyTipText));
        // A G key without a button id gets 0.
        looks.push_back({GButtonId(g).value_or(0), record.kind != KIND_DEFAULT, std::move(tip)});
    }
    for (const KeyButton& button : KeyButtonsInOrder()) {
        const KeyRecord& record = working.Record(profile, IndexFromCode(button.code));
        looks.push_back({button.controlId, record.kind != KIND_DEFAULT,
            KeyTip(DisplayedName(button.code, texts), record, working.macros, texts)});
    }
    return looks;
}

}  // namespace tavrin::profiles
