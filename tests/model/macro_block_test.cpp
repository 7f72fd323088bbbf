/*
 * Tests the macro block. It is a 16-byte header starting 0xAA 0x55 with a 16-bit length, a 16-bit
 * record count and a names flag, then a table of 16-bit record offsets, then each record's
 * four-byte head, four bytes per action and an optional UTF-16 name. ComputeMacroBlockSizes gives
 * the size with and without names, and EncodeMacroBlock is handed one of them. DecodeMacroBlock
 * reads the bytes back and builds names from a prefix when the block has none. The tests cover the
 * exact byte layout, random round trips, corrupted blocks, the size limit and macro ids.
 */
#include "model/macro_block.h"

#include <gtest/gtest.h>
#include <random>

#include "model/key_table.h"

namespace tavrin::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

MacroRecord Macro(std::u16string_view name, std::initializer_list<MacroAction> actions, std::uint8_t cycles = 1)
{
    MacroRecord record = EmptyMacroRecord();
    SetMacroName(record, name);
    record.cycles = cycles;
    for (const MacroAction& action : actions)
        record.actions[record.actionCount++] = action;
    return record;
}

// An empty list is the header alone, with length 16 and the names flag set.
TEST(MacroBlock, AnEmptyListIsSixteenBytes)
{
    const MacroList empty;
    const MacroBlockSizes sizes = ComputeMacroBlockSizes(empty);
    EXPECT_EQ(sizes.withNames, 16u);
    EXPECT_EQ(sizes.withoutNames, 16u);
    EXPECT_EQ(EncodeMacroBlock(empty, true, 16), (Bytes{0xAA, 0x55, 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(DecodeMacroBlock(EncodeMacroBlock(empty, true, 16), u"Macro").empty());
}

TEST(MacroBlock, ActionsAreWrittenAsTheKeyboardExpects)
{
    const MacroList list = {Macro(u"Shift", {{0, 0x02A, 0}, {0, 0x02A, 1}, {255, 0x01E, 0}, {40000, kMouseRight, 1}})};
    const MacroBlockSizes sizes = ComputeMacroBlockSizes(list);
    // 16 for the header, 2 for the one offset, 4 for the record head and 4 × 4 for the actions
    // make 38 bytes. The name adds 2 bytes for each of its 5 units.
    EXPECT_EQ(sizes.withoutNames, 16u + 2 + 4 + 4 * 4);
    EXPECT_EQ(sizes.withNames, sizes.withoutNames + 2 * 5);
    const Bytes block = EncodeMacroBlock(list, true, sizes.withNames);
    EXPECT_EQ(block[16] | block[17] << 8, 18) << "offset of the first record";
    const Bytes record(block.begin() + 18, block.end());
    // The record head holds the action count in two bytes, then the cycles, then the name length
    // in units.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{4, 0, 1, 5}));
    EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 8), (Bytes{0x00, 0xA0, 0x01, 0x02})) << "Left Shift down";
    EXPECT_EQ(Bytes(record.begin() + 8, record.begin() + 12), (Bytes{0x00, 0x20, 0x01, 0x02})) << "Left Shift up";
    // Delays are stored in tens of milliseconds: 250 ms becomes 25, and so does 255 ms.
    EXPECT_EQ(Bytes(record.begin() + 12, record.begin() + 16), (Bytes{25, 0xA0, 0x02, 0x04})) << "A after 250 ms";
    // 4000 is 0xFA0. Its low byte 0xA0 fills the first byte and its top four bits, 0xF, sit in the
    // low nibble of the second, so the largest delay is 40950 ms.
    EXPECT_EQ(Bytes(record.begin() + 16, record.begin() + 20), (Bytes{0xA0, 0x1F, 0x01, 0x02}))
        << "right button up after 40000 ms: 4000 in twelve bits";
    // The name follows the actions as little-endian UTF-16 with no terminator.
    EXPECT_EQ(Bytes(record.begin() + 20, record.end()), (Bytes{'S', 0, 'h', 0, 'i', 0, 'f', 0, 't', 0}));

    const MacroList back = DecodeMacroBlock(block, u"Macro");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].actions[2].delay, 250u) << "255 ms is kept as 250 ms";
    EXPECT_EQ(back[0].actions[3].delay, 40000u);
    EXPECT_EQ(back[0].actions[3].key, kMouseRight);
    EXPECT_EQ(MacroName(back[0]), u"Shift");
}

// Without names, a decoded record is named from the prefix and its 1-based place, and takes that
// place as its id too.
TEST(MacroBlock, RecordsWithoutNamesAreNumberedFromTheBlockOrder)
{
    const MacroList list = {Macro(u"one", {{0, 0x01E, 0}}), Macro(u"two", {}), Macro(u"three", {})};
    const Bytes block = EncodeMacroBlock(list, false, ComputeMacroBlockSizes(list).withoutNames);
    EXPECT_EQ(block[6], 0) << "names flag";
    const MacroList back = DecodeMacroBlock(block, u"Macro ");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(MacroName(back[0]), u"Macro 1");
    EXPECT_EQ(MacroName(back[2]), u"Macro 3");
    EXPECT_EQ(back[2].id, 3);
}

TEST(MacroBlock, ListsSurviveTheRoundTrip)
{
    // Keys whose device form names them and nothing else.
    std::vector<KeyCode> keys = {kMouseLeft, kMouseRight, kMouseMiddle, kWheelUp, kWheelDown};
    for (const KeyButton& button : KeyButtonsInOrder())
        keys.push_back(button.code);
    // A fixed seed makes every trial repeat the same way from run to run.
    std::mt19937 random(20261210);
    // One list decoded into trial after trial: nothing of an earlier, longer list may stay in it.
    MacroList reused;
    for (int trial = 0; trial < 50; ++trial) {
        MacroList list;
        const int count = static_cast<int>(random() % 12);
        for (int m = 0; m < count; ++m) {
            MacroRecord record = EmptyMacroRecord();
            record.id = static_cast<std::uint16_t>(m + 1);
            record.cycles = static_cast<std::uint8_t>(1 + random() % 255);
            std::u16string name;
            for (std::size_t c = random() % 30; c > 0; --c)
                name.push_back(static_cast<char16_t>(u'a' + random() % 26));
            SetMacroName(record, name.empty() ? u"x" : name);
            // Up to 39 actions, with delays up to 40000 ms, which fits the twelve-bit field.
            record.actionCount = static_cast<std::uint16_t>(random() % 40);
            for (std::size_t a = 0; a < record.actionCount; ++a)
                record.actions[a] = {static_cast<std::uint32_t>(random() % 40001), keys[random() % keys.size()],
                    static_cast<std::uint16_t>(random() % 2)};
            list.push_back(record);
        }
        const Bytes block = EncodeMacroBlock(list, true, ComputeMacroBlockSizes(list).withNames);
        const MacroList back = DecodeMacroBlock(block, u"Macro");
        ASSERT_EQ(back.size(), list.size());
        // DecodeMacroBlockInto must overwrite reused completely, even after a longer list in an
        // earlier trial.
        DecodeMacroBlockInto(block, u"Macro", reused);
        EXPECT_EQ(reused, back) << "trial " << trial;
        for (std::size_t m = 0; m < list.size(); ++m) {
            MacroRecord expected = list[m];
            for (std::size_t a = 0; a < expected.actionCount; ++a)
                expected.actions[a].delay -= expected.actions[a].delay % 10;
            EXPECT_EQ(back[m], expected) << "trial " << trial << ", macro " << m;
        }
    }
}

// Decodes corrupted copies of a two-record block. Decoding must keep only the records and actions
// that lie inside the bytes, and each record is read on its own through its offset.
TEST(MacroBlock, DecodingStaysInsideTheBytesWhateverTheBlockSays)
{
    const MacroList two = {Macro(u"first", {{10, 0x01E, 0}, {10, 0x01E, 1}}), Macro(u"second", {{0, 0x030, 0}})};
    const Bytes good = EncodeMacroBlock(two, true, ComputeMacroBlockSizes(two).withNames);
    // Writes a 16-bit value little-endian into a copy of the good block.
    auto patched = [&](std::size_t at, std::uint16_t value) {
        Bytes bytes = good;
        bytes[at] = static_cast<std::uint8_t>(value);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return bytes;
    };
    // The offset table holds the first record's offset at 16 and the second's at 18, so patching
    // 18 moves only the second record.
    const std::size_t second = good[18] | good[19] << 8;
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t macros;
        std::size_t firstActions;
        std::u16string secondName;
    };
    // A count of 60000 still yields the two records. An action count of 65535 in the first record
    // is cut to the actions that fit between the end of its head, at byte 24, and the end of the
    // block.
    const Case cases[] = {
        {"intact", good, 2, 2, u"second"},
        {"cut inside the second record", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(second + 2)), 1,
            2, u""},
        {"a stated length shorter than the bytes", patched(2, static_cast<std::uint16_t>(second)), 1, 2, u""},
        {"a count of 60000", patched(4, 60000), 2, 2, u"second"},
        {"an offset past the end", patched(18, 0xFFF0), 1, 2, u""},
        {"an offset inside the header", patched(18, 3), 1, 2, u""},
        {"an action count of 65535", patched(20, 65535), 2, (good.size() - 24) / 4, u"second"},
        {"no magic", patched(0, 0x1234), 0, 0, u""},
        {"only a header", Bytes(good.begin(), good.begin() + 16), 0, 0, u""},
        {"nothing", Bytes{}, 0, 0, u""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const MacroList back = DecodeMacroBlock(item.bytes, u"M");
        ASSERT_EQ(back.size(), item.macros);
        if (item.macros > 0) {
            EXPECT_EQ(back[0].actionCount, item.firstActions);
        }
        if (item.macros > 1) {
            EXPECT_EQ(MacroName(back[1]), item.secondName);
        }
    }

    // A name longer than the block holds falls back to the generated one; 255 units are cut to 249.
    Bytes longName = good;
    // Byte 3 of a record is its name length. 200 units run past the block, so the name falls back
    // to the prefix and the record's place, M2.
    longName[second + 3] = 200;
    EXPECT_EQ(MacroName(DecodeMacroBlock(longName, u"M")[1]), u"M2");
    MacroRecord huge = Macro(std::u16string(249, u'n'), {});
    // The 12 extra bytes make room for all 255 units (498 + 12 = 510 bytes), so the cut to 249
    // comes from the name limit and not from the end of the block.
    Bytes block = EncodeMacroBlock({huge}, true, ComputeMacroBlockSizes({huge}).withNames + 12);
    block[18 + 3] = 255;
    EXPECT_EQ(MacroName(DecodeMacroBlock(block, u"M")[0]).size(), 249u);
}

// A hundred records that share their bytes decode from under a kilobyte to a list of 66 KB: written
// again, its 16-bit length and offsets would wrap, so the encoder refuses it.
TEST(MacroBlock, AListLargerThanABlockIsNotEncoded)
{
    // Header, 100 two-byte offsets, then one record of a 4-byte head and 164 actions, all filled
    // with 0x01 before the fields below are set.
    Bytes block(kMacroBlockHeaderSize + 200 + 4 + 4 * 164, 0x01);
    block[0] = 0xAA;
    block[1] = 0x55;
    block[2] = block[3] = 0;  // the length the bytes have
    block[4] = 100;
    block[5] = 0;
    const std::size_t record = kMacroBlockHeaderSize + 200;
    // Every offset points at the one record, so each of the 100 decoded macros carries its 164
    // actions.
    for (std::size_t i = 0; i < 100; ++i) {
        block[kMacroBlockHeaderSize + 2 * i] = static_cast<std::uint8_t>(record);
        block[kMacroBlockHeaderSize + 2 * i + 1] = static_cast<std::uint8_t>(record >> 8);
    }
    block[record] = 164;  // actions
    block[record + 1] = 0;
    const MacroList list = DecodeMacroBlock(block, u"M");
    ASSERT_EQ(list.size(), 100u);
    const MacroBlockSizes sizes = ComputeMacroBlockSizes(list);
    // Each decoded record needs 4 + 164 × 4 = 660 bytes before its name, 66000 for the hundred.
    // That is past kMaxMacroBlockSize, so the encoder returns nothing.
    ASSERT_GT(sizes.withNames, kMaxMacroBlockSize);
    EXPECT_TRUE(EncodeMacroBlock(list, true, sizes.withNames).empty());
}

// FindMacroPosition gives 1 for the first record with id 3 and 0 for an id no record has.
// AllocateMacroId gives the lowest id in use by no record, 2 here.
TEST(MacroRecords, IdsAndPositions)
{
    MacroList list = {Macro(u"a", {}), Macro(u"b", {}), Macro(u"c", {})};
    list[0].id = 1;
    list[1].id = 3;
    list[2].id = 3;
    EXPECT_EQ(FindMacroPosition(list, 3), 1u) << "the first record with the id";
    EXPECT_EQ(FindMacroPosition(list, 9), 0u) << "an id nobody has";
    EXPECT_EQ(AllocateMacroId(list), 2);
    MacroList full(kMaxMacros, EmptyMacroRecord());
    for (std::size_t i = 0; i < full.size(); ++i)
        full[i].id = static_cast<std::uint16_t>(i + 1);
    // With ids 1 to kMaxMacros all taken there is no id to give, and 0 comes back.
    EXPECT_EQ(AllocateMacroId(full), 0);
    full.pop_back();
    // Dropping the last record frees id kMaxMacros, and 100 comes back.
    EXPECT_EQ(AllocateMacroId(full), 100) << "the last free id is a real one";
}

}  // namespace
}  // namespace tavrin::model
