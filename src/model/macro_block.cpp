/*
 * Converts between the program's macro list and the keyboard's macro block laid out in
 * macro_block.h, and between one MacroAction and its four-byte device form. ComputeMacroBlockSizes
 * gives the two block lengths a list needs, which a caller then passes to EncodeMacroBlock as
 * `length`. The encoder writes the header and offset table, then each record with its actions
 * through EncodeMacroAction and, when names are on, its name units. Decoding reverses this through
 * DecodeMacroAction and checks every read against the block's end first.
 */
#include "model/macro_block.h"

#include <algorithm>
#include <array>

#include "model/key_table.h"
#include "model/little_endian.h"

namespace tavrin::model {
namespace {

// The action kind held in bits 12-14 of the control word; decoding masks three bits, so kinds 6
// and 7 fall to the default case and leave the key as value-initialised.
enum ActionKind : std::uint16_t {
    ACTION_NONE = 0,
    ACTION_MOUSE = 1,
    ACTION_KEY = 2,
    ACTION_CONSUMER = 3,
    ACTION_SYSTEM = 4,
    ACTION_SPECIAL = 5,
};

// Set in the control word for a press and clear for a release, the opposite sense of
// MacroAction::release.
constexpr std::uint16_t kPressBit = 0x8000;
constexpr std::uint16_t kDelayMask = 0x0FFF;
// Delays are stored in 10 ms steps in 12 bits, so the largest stored delay is 4095 × 10 = 40950
// ms.
constexpr std::uint32_t kDelayUnit = 10;

// No bounds check here: each read in this file is preceded by a check that `at + 2` lies within
// the block.
std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return LoadU16(bytes.data() + at);
}

// Writes that would fall past the block's end are dropped, so a `length` shorter than the list
// needs just leaves the tail unwritten.
void WriteU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    if (at + 2 <= bytes.size())
        StoreU16(bytes.data() + at, value);
}

std::size_t NameLength(const MacroRecord& record)
{
    return MacroName(record).size();
}

}  // namespace

DeviceAction EncodeMacroAction(const MacroAction& action)
{
    DeviceAction encoded{};
    std::uint16_t kind = ACTION_NONE;
    // The modifier check comes before the usage page, so a modifier key goes out as kind 2 with
    // code bytes 0x01 and its modifier bit, not as a page-7 usage.
    const std::uint8_t modifier = ModifierBitOfKey(action.key);
    const Usage usage = UsageOfKeyCode(action.key);
    const std::uint8_t deviceCode = static_cast<std::uint8_t>(usage.id);
    if (modifier != 0) {
        kind = ACTION_KEY;
        encoded.code[0] = 0x01;
        encoded.code[1] = modifier;
    } else if (usage.page == 7) {
        kind = ACTION_KEY;
        encoded.code[0] = 0x02;
        encoded.code[1] = deviceCode;
    } else if (usage.page == 1) {
        // Generic-desktop usages keep only the usage id's low byte in code[0]; decoding accepts
        // only 0x81-0x83 back.
        kind = ACTION_SYSTEM;
        encoded.code[0] = deviceCode;
        encoded.code[1] = 0;
    } else if (usage.page == 2) {
        // Page 2 holds the mouse entries: 0xF1-0xF3 become button bits 0x01, 0x02, 0x04 (0xF2
        // gives 1 << 1 = 0x02), and 0xF4 and 0xF5 a wheel step of 0x01 or 0xFF under code[0] 0x05;
        // any other id keeps kind 0.
        switch (deviceCode) {
        case 0xF1:
        case 0xF2:
        case 0xF3:
            kind = ACTION_MOUSE;
            encoded.code[0] = 0x01;
            encoded.code[1] = static_cast<std::uint8_t>(1u << (deviceCode - 0xF1));
            break;
        case 0xF4:
        case 0xF5:
            kind = ACTION_MOUSE;
            encoded.code[0] = 0x05;
            encoded.code[1] = deviceCode == 0xF4 ? 0x01 : 0xFF;
            break;
        default:
            break;
        }
    }
    // Example: a 250 ms press of a page-7 key gives 25 | 2 << 12 | 0x8000 = 0xA019; the delay is
    // rounded down to whole 10 ms steps.
    encoded.control = static_cast<std::uint16_t>(
        ((action.delay / kDelayUnit) & kDelayMask) | kind << 12 | (action.release == 0 ? kPressBit : 0));
    return encoded;
}

MacroAction DecodeMacroAction(const DeviceAction& action)
{
    MacroAction decoded{};
    // The inverse of the encoder's packing: 0xA019 decodes to a 250 ms press of kind 2.
    decoded.delay = (action.control & kDelayMask) * kDelayUnit;
    decoded.release = (action.control & kPressBit) ? 0 : 1;
    const std::uint8_t first = action.code[0];
    const std::uint8_t second = action.code[1];
    // The two code bytes as one 16-bit value, first byte low, for the consumer and system pages.
    const std::uint16_t both = static_cast<std::uint16_t>(first | second << 8);
    switch ((action.control >> 12) & 0x7) {
    case ACTION_MOUSE:
        if (first == 0x01 && (second == 0x01 || second == 0x02 || second == 0x04))
            decoded.key = second == 0x01 ? kMouseLeft : second == 0x02 ? kMouseRight : kMouseMiddle;
        else if (first == 0x05 && (second == 0x01 || second == 0xFF))
            decoded.key = second == 0x01 ? kWheelUp : kWheelDown;
        break;
    case ACTION_KEY:
        // code[0] 0x02 marks a page-7 usage; any other first byte means code[1] is a modifier bit.
        decoded.key = first == 0x02 ? KeyCodeOfUsage(7, second) : ModifierKeyCode(second);
        break;
    case ACTION_CONSUMER:
        decoded.key = KeyCodeOfUsage(12, both);
        break;
    case ACTION_SYSTEM:
        decoded.key = both >= 0x81 && both <= 0x83 ? KeyCodeOfUsage(1, both) : kNoKey;
        break;
    case ACTION_SPECIAL:
        // Special actions with code[0] 0xA2 map onto key codes from 0x1FE up, so a second byte of
        // 3 gives 0x201.
        decoded.key = first == 0xA2 ? static_cast<KeyCode>(0x1FE + second) : kNoKey;
        break;
    default:
        break;
    }
    return decoded;
}

MacroBlockSizes ComputeMacroBlockSizes(const MacroList& list)
{
    MacroBlockSizes sizes;
    // Example: one macro of 3 actions with a 5-unit name needs 16 + 2 + 4 + 12 = 34 bytes without
    // names and 34 + 10 = 44 with them; action counts are capped as the encoder caps them.
    sizes.withoutNames = kMacroBlockHeaderSize + 2 * list.size();
    std::size_t names = 0;
    for (const MacroRecord& record : list) {
        sizes.withoutNames += 4 + 4 * std::min<std::size_t>(record.actionCount, kMaxMacroActions);
        names += 2 * NameLength(record);
    }
    sizes.withNames = sizes.withoutNames + names;
    return sizes;
}

std::vector<std::uint8_t> EncodeMacroBlock(const MacroList& list, bool withNames, std::size_t length)
{
    if (length > kMaxMacroBlockSize)
        return {};
    // Zero-filled so the reserved header bytes, and any bytes no record reaches, stay zero.
    std::vector<std::uint8_t> block(length, 0);
    const std::size_t count = std::min(list.size(), kMaxMacros);
    WriteU16(block, 0, kMacroBlockMagic);
    WriteU16(block, 2, static_cast<std::uint16_t>(length));
    WriteU16(block, 4, static_cast<std::uint16_t>(count));
    WriteU16(block, 6, withNames ? 1 : 0);
    // Records start right after the table of `count` 16-bit offsets; each offset is filled in when
    // its record's position is reached.
    std::size_t position = kMacroBlockHeaderSize + 2 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const MacroRecord& record = list[i];
        const std::size_t actions = std::min<std::size_t>(record.actionCount, kMaxMacroActions);
        const std::u16string name = withNames ? MacroName(record) : std::u16string();
        WriteU16(block, kMacroBlockHeaderSize + 2 * i, static_cast<std::uint16_t>(position));
        WriteU16(block, position, static_cast<std::uint16_t>(actions));
        if (position + 4 <= block.size()) {
            block[position + 2] = record.cycles;
            // The name length takes one byte; with names off it is 0 and no units follow the
            // actions.
            block[position + 3] = static_cast<std::uint8_t>(name.size());
        }
        position += 4;
        for (std::size_t a = 0; a < actions; ++a, position += 4) {
            const DeviceAction encoded = EncodeMacroAction(record.actions[a]);
            WriteU16(block, position, encoded.control);
            if (position + 4 <= block.size()) {
                block[position + 2] = encoded.code[0];
                block[position + 3] = encoded.code[1];
            }
        }
        for (char16_t unit : name) {
            WriteU16(block, position, static_cast<std::uint16_t>(unit));
            position += 2;
        }
    }
    return block;
}

MacroList DecodeMacroBlock(std::span<const std::uint8_t> bytes, std::u16string_view namePrefix)
{
    MacroList list;
    DecodeMacroBlockInto(bytes, namePrefix, list);
    return list;
}

void DecodeMacroBlockInto(std::span<const std::uint8_t> bytes, std::u16string_view namePrefix, MacroList& list)
{
    list.clear();
    if (bytes.size() < kMacroBlockHeaderSize || ReadU16(bytes, 0) != kMacroBlockMagic)
        return;
    const std::size_t stated = ReadU16(bytes, 2);
    // A stated length under the header size is ignored and the whole span is used; a longer one is
    // clamped to the span, so `end` never passes the bytes.
    const std::size_t end = stated >= kMacroBlockHeaderSize ? std::min(stated, bytes.size()) : bytes.size();
    // The records' offsets, up to the first that lies outside the block.
    const std::size_t statedCount = std::min<std::size_t>(ReadU16(bytes, 4), kMaxMacros);
    std::array<std::size_t, kMaxMacros> offsets{};
    std::size_t count = 0;
    for (; count < statedCount; ++count) {
        const std::size_t entry = kMacroBlockHeaderSize + 2 * count;
        if (entry + 2 > end)
            break;
        const std::size_t offset = ReadU16(bytes, entry);
        // offset + 4 <= end ensures the record's 4-byte header can be read; the first bad offset
        // ends the list, dropping every later record.
        if (offset < kMacroBlockHeaderSize || offset + 4 > end)
            break;
        offsets[count] = offset;
    }
    // Records are 16 KB each: made zero-filled in place, not copied in as the list grows.
    list.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = offsets[i];
        MacroRecord& record = list[i];
        record.id = static_cast<std::uint16_t>(i + 1);
        record.cycles = bytes[offset + 2];
        // The whole 4-byte actions between the record header and `end`: offset 100 and end 120
        // give (120 - 100 - 4) / 4 = 4.
        const std::size_t available = (end - offset - 4) / 4;
        const std::size_t actions = std::min({std::size_t{ReadU16(bytes, offset)}, kMaxMacroActions, available});
        record.actionCount = static_cast<std::uint16_t>(actions);
        for (std::size_t a = 0; a < actions; ++a) {
            const std::size_t at = offset + 4 + 4 * a;
            record.actions[a] = DecodeMacroAction({ReadU16(bytes, at), {bytes[at + 2], bytes[at + 3]}});
        }
        const std::size_t nameUnits = bytes[offset + 3];
        // The name follows all the actions the record states, not just the ones taken.
        const std::size_t nameAt = offset + 4 + 4 * std::size_t{ReadU16(bytes, offset)};
        // A name of 0 units, or one that runs past `end`, is replaced by the prefix followed by
        // position + 1, so the record at index 2 gets the prefix followed by "3".
        if (nameUnits > 0 && nameAt + 2 * nameUnits <= end) {
            std::u16string name;
            for (std::size_t u = 0; u < nameUnits; ++u)
                name.push_back(static_cast<char16_t>(ReadU16(bytes, nameAt + 2 * u)));
            SetMacroName(record, name);
        } else {
            std::u16string generated(namePrefix);
            for (char digit : std::to_string(i + 1))
                generated.push_back(static_cast<char16_t>(digit));
            SetMacroName(record, generated);
        }
    }
}

}  // namespace tavrin::model
