/*
 * Edits and queries the working copy's key records under its lock: storing one assignment,
 * clearing a profile's key and G-key records for one bank, finding whether any key plays a macro,
 * and reading or toggling a key's colour-key flag. StoreAssignment and ClearProfileAssignments
 * ignore a profile, record or bank out of range. The colour-key functions map a control to a
 * record through ColourKeyRecord and do nothing for a control it does not know.
 */
#include "profiles/working_copy_edits.h"

#include <algorithm>

#include "model/key_table.h"

namespace tavrin::profiles {

using namespace tavrin::model;

void StoreAssignment(ProfileData& working, int profile, std::size_t record, std::uint16_t kind, std::uint16_t aux,
    std::uint32_t value, std::optional<std::u16string> text)
{
    if (profile < 0 || profile >= static_cast<int>(kRecordBlocks) || record >= kRecordsPerBlock)
        return;
    std::lock_guard lock(working.lock);
    const std::size_t number = RecordNumber(profile, record);
    // Only program and text kinds keep their text; any other kind clears the record's text.
    const bool keepsText = kind == KIND_PROGRAM || kind == KIND_TEXT;
    working.SetText(number, keepsText ? std::move(text) : std::nullopt);
    KeyRecord& target = working.records[number];
    target.kind = kind;
    target.aux = aux;
    target.value = value;
}

void ClearProfileAssignments(ProfileData& working, int profile, int bank)
{
    if (profile < 0 || profile >= static_cast<int>(kRecordBlocks) || bank < 0 || bank > 1)
        return;
    std::lock_guard lock(working.lock);
    // Every key button's record is cleared, but only the G-key records of `bank`; the other bank's
    // G keys stay.
    for (const KeyButton& button : KeyButtonsInOrder())
        working.Record(profile, IndexFromCode(button.code)) = KeyRecord{};
    for (int g = 0; g < static_cast<int>(kGKeyCount); ++g)
        working.Record(profile, GRecord(g, bank)) = KeyRecord{};
}

bool KeysPlayingMacro(ProfileData& working, std::uint16_t macroId)
{
    std::lock_guard lock(working.lock);
    // Records of all profiles are searched; only the low 16 bits of value are compared, so value
    // 0x00010005 matches macro 5.
    return std::any_of(working.records.begin(), working.records.end(),
        [macroId](const KeyRecord& record) { return record.kind == KIND_MACRO && (record.value & 0xFFFF) == macroId; });
}

namespace {

std::optional<std::size_t> ColourKeyRecord(int bank, int controlId)
{
    if (const std::optional<int> g = model::GIndexOfButton(controlId))
        return static_cast<std::size_t>(*g + (bank != 0 ? 9 : 0));
    const auto& buttons = model::KeyButtonsInOrder();
    for (std::size_t place = 0; place < buttons.size(); ++place)
        if (buttons[place].controlId == controlId)
            return place;
    return std::nullopt;
}

}  // namespace

std::optional<bool> ColourKeyFlag(ProfileData& working, int profile, int bank, int controlId)
{
    const std::optional<std::size_t> record = ColourKeyRecord(bank, controlId);
    if (!record)
        return std::nullopt;
    std::lock_guard lock(working.lock);
    return working.Record(profile, *record).colourKeyFlag != 0;
}

bool ToggleColourKey(ProfileData& working, int profile, int bank, int controlId)
{
    const std::optional<std::size_t> record = ColourKeyRecord(bank, controlId);
    if (!record)
        return false;
    std::lock_guard lock(working.lock);
    std::uint32_t& flag = working.Record(profile, *record).colourKeyFlag;
    // Any nonzero flag becomes 0, and 0 becomes 1.
    flag = flag != 0 ? 0 : 1;
    return true;
}

}  // namespace tavrin::profiles
