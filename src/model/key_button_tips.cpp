/*
 * Builds the tooltip and the unassigned look of key and G buttons from their records, taking names
 * from the language texts and the macro list. KeyTip starts from the button's name, adds a set
 * text and a text for the record's kind, and cuts the result to kTipUnits UTF-16 units.
 * UnassignedLook tells G records from key codes by range and finds key buttons by code.
 */
#include "model/key_button_tips.h"

#include <cstdio>
#include <mutex>

#include "model/assignable_functions.h"
#include "model/language_texts.h"
#include "model/text_encoding.h"
#include "platform/private_profile.h"

namespace tavrin::model {

std::string GTipName(int gIndex)
{
    // As the keyboard's keys are labelled.
    char name[16];
    // Indexes count from 0 and labels from 1, so index 0 gives "G1".
    std::snprintf(name, sizeof name, "G%d", gIndex + 1);
    return name;
}

namespace {

std::string MacroNameOf(const MacroList& macros, std::uint32_t id)
{
    // The first macro with the id gives the name; an unknown id gives an empty name.
    for (const MacroRecord& record : macros)
        if (record.id == id)
            return Utf8FromUtf16(MacroName(record));
    return {};
}

}  // namespace

std::string KeyTip(const std::string& name, const KeyRecord& record, const MacroList& macros, LanguageTexts& texts)
{
    // A key left at its default shows only its name.
    if (record.kind == KIND_DEFAULT)
        return platform::CutToUtf16Units(name, kTipUnits);
    std::string tip = name + texts.Text("IDS_KEY_PROMPT_SET");
    switch (record.kind) {
    case KIND_KEY:
        tip += texts.Text("IDS_KEY_PROMPT_SINGLE") + DisplayedName(static_cast<KeyCode>(record.value), texts) + ")";
        break;
    case KIND_MACRO:
        tip += texts.Text("IDS_KEY_PROMPT_MACRO") + MacroNameOf(macros, record.value) + ")";
        break;
    case KIND_MEDIA:
        // A media or function value with no known name adds nothing, leaving the name and the set
        // text.
        if (const auto media = MediaFunction(static_cast<int>(record.value)))
            tip += texts.Text("IDS_KEY_PROMPT_MEDIA") + DisplayedName(media->code, texts) + ")";
        break;
    case KIND_FUNCTION:
        if (const auto key = FunctionKeyName(static_cast<int>(record.value)))
            tip += texts.Text("IDS_KEY_PROMPT_FUNCTION") + texts.Text(*key) + ")";
        break;
    default:
        break;
    }
    return platform::CutToUtf16Units(tip, kTipUnits);
}

ButtonLook UnassignedLook(std::uint16_t keyCodeOrGRecord, int bank, LanguageTexts& texts)
{
    const std::size_t first = GRecord(0, bank);
    // Values from GRecord(0, bank) up to kGKeyCount past it are that bank's G records, and g is
    // the offset, so the first one is G1.
    if (keyCodeOrGRecord >= first && keyCodeOrGRecord < first + kGKeyCount) {
        const int g = static_cast<int>(keyCodeOrGRecord - first);
        // A G button with no known control id gets id 0.
        return {GButtonId(g).value_or(0), false, GTipName(g)};
    }
    for (const KeyButton& button : KeyButtonsInOrder())
        if (button.code == keyCodeOrGRecord)
            return {button.controlId, false, DisplayedName(button.code, texts)};
    // A code that matches no key button gives the default look.
    return {};
}

}  // namespace tavrin::model
