// The effect table, the effect list's positions, the effects' and ambient choices' names and which
// controls each effect shows.
#include "lighting/lighting_modes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temporary_folder.h"

namespace tavrin::lighting {
namespace {

// Builds a letter code for each effect from its traits, in the order speed, direction, colour
// group, colourful byte, and compares it with the row; effect 10, for one, has speed and the HX
// group but sends no colourful byte, so it expects "SH".
TEST(LightingModesTest, EachEffectUsesItsControls)
{
    // speed, direction, colour group, colourful byte on selection: a row per effect.
    struct Row {
        int mode;
        const char* expected;  // S = speed, L/U/R = left-right, up-down, rings, H/F = colour group, C = colourful byte
    };
    const Row rows[] = {{1, "SLHC"}, {2, "SLHC"}, {3, "SLHC"}, {4, "S"}, {5, "SHC"}, {6, "F"}, {7, "SHC"}, {8, "SHC"},
        {9, "SHC"}, {10, "SH"}, {11, "S"}, {12, "SU"}, {13, "SHC"}, {14, "SHC"}, {15, "SHC"}, {16, "F"}, {17, ""},
        {18, "R"}, {19, ""}};
    for (const Row& row : rows) {
        // Dereferenced unchecked, so every effect from 1 to 19 must have traits, while 0 and 20
        // below must have none.
        const ModeTraits traits = *TraitsOf(row.mode);
        std::string got;
        if (traits.speed)
            got += 'S';
        // At most one of L, U or R can be added; any other DirectionSet adds nothing, as for
        // effects 6 and 17.
        got += traits.direction == DirectionSet::LeftRight   ? "L"
            : traits.direction == DirectionSet::UpDown       ? "U"
            : traits.direction == DirectionSet::SpreadGather ? "R"
                                                             : "";
        // HX and FY exclude each other in the same way, so at most one of H or F is added.
        got += traits.colours == ColourGroup::HX ? "H" : traits.colours == ColourGroup::FY ? "F" : "";
        if (traits.sendsColourful)
            got += 'C';
        EXPECT_EQ(got, row.expected) << "effect " << row.mode;
    }
    EXPECT_FALSE(TraitsOf(0));
    EXPECT_FALSE(TraitsOf(20));
}

// Every list shows something that tells its entries apart: a missing or empty name is the number.
TEST(LightingModesTest, NamesComeFromTheLanguageFileElseTheNumber)
{
    // Only this file is written: it has an effect section [Mode], an ambient section [LED] and a
    // [TEXT] entry 5 that must not be read as effect 5; Lang0407.ini is never created, so it is a
    // missing file.
    testing::TemporaryFolder folder;
    const std::string language = folder.File("Lang0409.ini");
    std::ofstream(language) << "[TEXT]\n5=Not an effect\n[Mode]\n1=Wave\n2=\n19=Custom\n[LED]\n1=Single Color\n";
    const std::string missing = folder.File("Lang0407.ini");
    struct Row {
        bool effect;
        const std::string& file;
        int number;
        const char* expected;
    };
    const Row rows[] = {
        {true, language, 1, "Wave"},
        {true, language, 19, "Custom"},
        {true, language, 2, "2"},  // empty
        {true, language, 5, "5"},  // only in another section
        {true, language, 20, "20"},
        {true, missing, 7, "7"},
        {false, language, 1, "Single Color"},
        {false, language, 2, "2"},
        {false, missing, 1, "1"},
    };
    // An effect row goes to EffectName, which the rows show reading [Mode]; any other row goes to
    // AmbientName, which reads [LED].
    for (const Row& row : rows)
        EXPECT_EQ(row.effect ? EffectName(row.file, row.number) : AmbientName(row.file, row.number), row.expected)
            << (row.effect ? "effect " : "ambient choice ") << row.number << " in " << row.file;
}

// Even list slots 0 to 18 hold effects 1 to 10 and odd slots stay zero, so Rebuild must skip
// zeros: effect 7 sits in slot 12 but at table position 6.
TEST(LightingModesTest, TheEffectListHoldsOnlyOfferedEffectsInOrder)
{
    ModeList list{};
    for (int i = 0; i < 10; ++i)
        list[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(i + 1);  // empty entries between
    ModeTable table;
    table.Rebuild(list);
    EXPECT_EQ(table.Count(), 10);
    EXPECT_EQ(table.ModeAt(0), 1);
    EXPECT_EQ(table.ModeAt(9), 10);
    // Outside the table, ModeAt answers 0 and PositionOf answers -1.
    EXPECT_EQ(table.ModeAt(10), 0);
    EXPECT_EQ(table.ModeAt(-1), 0);
    EXPECT_EQ(table.PositionOf(7), 6);
    EXPECT_EQ(table.PositionOf(19), -1);
    EXPECT_FALSE(table.Offers(19));

    // Slot 3 now holds 7 ahead of slot 12, so the table reads 1, 2, 7, 3 and onwards, and the
    // earlier 7 gives position 2.
    list[3] = 7;  // a repeated number: the first position holds it
    table.Rebuild(list);
    EXPECT_EQ(table.PositionOf(7), 2);
}

// A false second argument (panel closed) or third (default profile) hides everything; otherwise
// each row's flags mirror the effect's traits, added to the three always shown.
TEST(LightingModesTest, ControlsShowByEffectPanelAndProfile)
{
    const unsigned always = kShowEffects | kShowBrightness | kShowAmbient;
    struct Row {
        int mode;
        unsigned shown;
    };
    const Row rows[] = {
        {1, always | kShowSpeed | kShowDirection | kShowColoursHX}, {6, always | kShowColoursFY},
        {12, always | kShowSpeed | kShowDirection}, {17, always | kShowFixedColours}, {18, always | kShowDirection},
        {19, always | kShowPerKeyTools},
        {42, kShowEffects | kShowAmbient},  // unknown: another effect can still be chosen
    };
    for (const Row& row : rows)
        EXPECT_EQ(VisibleLightingControls(row.mode, true, true, 2), row.shown) << "effect " << row.mode;
    // With a last argument of 1 instead of 2, effect 1 also shows the ambient colour control.
    EXPECT_EQ(VisibleLightingControls(1, true, true, 1) & kShowAmbientColour, kShowAmbientColour);
    EXPECT_EQ(VisibleLightingControls(1, false, true, 1), 0u) << "panel closed";
    EXPECT_EQ(VisibleLightingControls(1, true, false, 1), 0u) << "default profile";
}

// Effect 2 (left-right) uses layout suffix 2, effect 12 (up-down) suffix 3 and effect 18 (rings)
// none; effect 5, which shows no direction control, still gets a set whose first picture is
// leftup.bmp.
TEST(LightingModesTest, DirectionPicturesFollowTheEffect)
{
    EXPECT_STREQ(DirectionPicturesOf(2).secondSelected, "rightdown.bmp");
    EXPECT_STREQ(DirectionPicturesOf(2).layoutSuffix, "2");
    EXPECT_STREQ(DirectionPicturesOf(12).firstSelected, "updown.bmp");
    EXPECT_STREQ(DirectionPicturesOf(12).layoutSuffix, "3");
    EXPECT_STREQ(DirectionPicturesOf(18).first, "kuosan.bmp");
    EXPECT_STREQ(DirectionPicturesOf(18).layoutSuffix, "");
    EXPECT_STREQ(DirectionPicturesOf(5).first, "leftup.bmp");
}

}  // namespace
}  // namespace tavrin::lighting
