// The lighting editor against the emulator's firmware: the reports each change sends, where its
// bytes land in the keyboard's memory, and what the user's layout files hold afterwards.
#include "lighting/lighting_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/fake_keyboard.h"
#include "lighting/lighting_defaults.h"
#include "model/key_table.h"
#include "support/temporary_folder.h"

namespace tavrin::lighting {
namespace {

struct Sent {
    int command;
    int length;
    int address;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    return out << "{" << s.command << ", " << s.length << ", " << s.address << "}";
}

constexpr int kKeyA = 1058;  // LED 64
constexpr int kKeyB = 1075;  // LED 90

class LightingEditorTest : public ::testing::Test {
protected:
    // The keyboard is attached here, after every member is built, so it answers the link's reports
    // before any test body runs.
    LightingEditorTest() { keyboard_.Attach(link_); }

    // Decodes every frame the fake keyboard received, in order: byte 3 is the command, byte 4 the
    // length, and bytes 5 and 6 a little-endian address, so bytes 0x00 and 0x02 give 512.
    std::vector<Sent> Sends() const
    {
        std::vector<Sent> sent;
        for (const auto& frame : keyboard_.Writes())
            sent.push_back({frame[3], frame[4], frame[5] | frame[6] << 8});
        return sent;
    }
    // Returns the frames sent since a count taken earlier from Sends().size(); the start is
    // clamped to the size, so a count past the end gives an empty list instead of running off the
    // vector.
    std::vector<Sent> SendsAfter(std::size_t from) const
    {
        auto all = Sends();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    const auto& Memory() const { return keyboard_.Memory(); }
    // Reads the colour the emulator holds for one LED in a profile's colour slot; each LED takes
    // three bytes, so LED 110 starts at byte 330 of the slot.
    Colour KeyboardColour(int profile, int led) const
    {
        const auto& slot = Memory().colours[static_cast<std::size_t>(profile)];
        return ColourAt(slot, static_cast<std::size_t>(led) * 3);
    }
    // Uses EXPECT rather than ASSERT because the helper returns a reference, so a failed load is
    // reported and the test goes on.
    LightingEditor& LoadedOn(int profile)
    {
        EXPECT_TRUE(editor_.Load(true, profile).Ok());
        return editor_;
    }

    // Members are built in declaration order and each one takes the ones above it: the log feeds
    // the timer and keyboard, the link needs both, the commands need the link, and the editor
    // needs the commands and the folder. Reordering them would hand a member an unbuilt neighbour.
    testing::EventLog log_;
    testing::RecordingTimer timer_{log_};
    testing::FakeKeyboard keyboard_{log_};
    device::DeviceLink link_{keyboard_, timer_};
    device::DeviceCommands commands_{link_};
    testing::TemporaryFolder folder_;
    // The layout file prefix and the settings file both lie in a fresh temporary folder, so each
    // test starts with no layout files.
    LightingEditor editor_{commands_, folder_.File("UserDengColor_"), folder_.File("wskb.ini")};
};

TEST_F(LightingEditorTest, FullLoadReadsIdentityColoursOfFourSlotsAndThreeRecords)
{
    ASSERT_TRUE(editor_.Load(true, 1).Ok());
    const auto sent = Sends();
    // The full load sends 46 reports: the identity read (3), a begin (1), 40 colour reads (16),
    // three record reads (5) and an end (2).
    ASSERT_EQ(sent.size(), 1u + 1 + 40 + 3 + 1);
    EXPECT_EQ(sent[0].command, 3);
    EXPECT_EQ(sent[1].command, 1);
    EXPECT_EQ(sent[2], (Sent{16, 54, 0}));
    // The 40 colour reads are ten 54-byte chunks for each of four slots 512 apart, so the last
    // read is chunk 9 of slot 3, at 1536 + 486 = 2022.
    EXPECT_EQ(sent[41], (Sent{16, 54, 3 * 512 + 9 * 54})) << "chunk 9 of the default profile's slot";
    // The three 56-byte record reads start 35 bytes apart, at 0, 35 and 70.
    EXPECT_EQ(sent[42], (Sent{5, 56, 0}));
    EXPECT_EQ(sent[43], (Sent{5, 56, 35}));
    EXPECT_EQ(sent[44], (Sent{5, 56, 70}));
    EXPECT_EQ(sent[45].command, 2);
    EXPECT_EQ(editor_.Modes().Count(), 19);
    // The state must equal what StateFromSettings derives from the emulator's settings for profile
    // 1, which shows the load took in the record it read.
    EXPECT_EQ(editor_.State(), StateFromSettings(Memory().settings, 1));
}

TEST_F(LightingEditorTest, WithoutEffect19NoColoursAreRead)
{
    testing::FakeKeyboard limited{log_};
    // A second keyboard offers only modes 1 to 10, so effect 19 is absent, PositionOf gives -1 and
    // the load sends no command-16 colour read.
    auto memory = tolvex::emu::FactoryMemory();
    const std::uint8_t tenModes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    tolvex::emu::SetOfferedModes(memory, tenModes);
    testing::FakeKeyboard keyboard{log_, memory};
    device::DeviceLink link{keyboard, timer_};
    keyboard.Attach(link);
    device::DeviceCommands commands{link};
    LightingEditor editor{commands, folder_.File("u_"), ""};
    ASSERT_TRUE(editor.Load(true, 0).Ok());
    EXPECT_EQ(editor.Modes().Count(), 10);
    EXPECT_EQ(editor.Modes().PositionOf(19), -1);
    for (const auto& frame : keyboard.Writes())
        EXPECT_NE(frame[3], 16) << "no per-key colour read";
}

TEST_F(LightingEditorTest, AFailedIdentityReadLeavesNoEffectsAndKeepsTheState)
{
    LoadedOn(0);
    const LightingState before = editor_.State();
    // The next three replies are scripted to fail. The error text names the identity read, the
    // offered modes drop to zero, and the state from the earlier load is kept.
    keyboard_.Script({testing::Answer::StatusFF, testing::Answer::StatusFF, testing::Answer::StatusFF});
    const LightingResult result = editor_.Load(true, 0);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Describe().find("identity"), std::string::npos) << result.Describe();
    EXPECT_EQ(editor_.Modes().Count(), 0);
    EXPECT_EQ(editor_.State(), before);
}

TEST_F(LightingEditorTest, AControlChangeLandsInTheRecordOfTheRunningProfile)
{
    LoadedOn(2);
    const std::size_t before = Sends().size();
    ASSERT_TRUE(editor_.Change(ChooseEffectColour(editor_.State(), RgbColour(0x12, 0x34, 0x56))).Ok());
    // Profile 2's record starts at 70, so the effect colour is a bracketed 1-byte write at offset
    // 7 (77) and a 3-byte write at offset 8 (78 to 80), with red landing first at 78 and blue last
    // at 80.
    EXPECT_EQ(SendsAfter(before), (std::vector<Sent>{{1, 0, 0}, {6, 1, 77}, {6, 3, 78}, {2, 0, 0}}));
    EXPECT_EQ(Memory().settings[77], 0);
    EXPECT_EQ(Memory().settings[78], 0x12);
    EXPECT_EQ(Memory().settings[80], 0x56);

    const std::size_t mid = Sends().size();
    ASSERT_TRUE(editor_.Change(ChooseAmbient(editor_.State(), 2)).Ok());
    // The ambient choice goes alone as one byte at 91, offset 21 of profile 2's record.
    EXPECT_EQ(SendsAfter(mid), (std::vector<Sent>{{6, 1, 91}})) << "no begin or end around the ambient choice";
}

TEST_F(LightingEditorTest, AFailedWriteClosesTheBracketAndSaysWhichField)
{
    LoadedOn(0);
    const std::size_t before = Sends().size();
    // The first reply is normal and the next three fail, so the brightness write fails. The error
    // names field 4, and the last report sent is still the end command.
    keyboard_.Script(
        {testing::Answer::Normal, testing::Answer::StatusFF, testing::Answer::StatusFF, testing::Answer::StatusFF});
    const LightingResult result = editor_.Change(MoveBrightness(editor_.State(), 3));
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Describe().find("lighting field 4"), std::string::npos) << result.Describe();
    const auto sent = SendsAfter(before);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().command, 2) << "the end command still goes";
}

TEST_F(LightingEditorTest, PaintingSendsOneKeyAndKeepsItInTheLayoutFile)
{
    LoadedOn(1);
    // Painting needs the per-key effect, so it is selected first and a paint colour chosen.
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    editor_.ChangePaintColour(RgbColour(1, 2, 3));
    const std::size_t before = Sends().size();
    ASSERT_TRUE(editor_.Paint(model::kFnButtonId).Ok());
    // Fn is LED 110: address 512 × 1 + 330 in the colour area.
    EXPECT_EQ(SendsAfter(before), (std::vector<Sent>{{1, 0, 0}, {17, 3, 512 + 330}, {2, 0, 0}}));
    EXPECT_EQ(KeyboardColour(1, kFnLed), RgbColour(1, 2, 3));
    // Byte 330 of slot 1 is the LED's first colour byte and holds the 1 of the painted colour; the
    // layout file entry for layout 0 is unmarked because the paint brush was used.
    EXPECT_EQ(Memory().colours[1][330], 1);
    EXPECT_EQ(editor_.Files().ReadKeyEntry(1, 0, kFnLed), (KeyEntry{kFnLed, RgbColour(1, 2, 3), false}));

    const std::size_t after = Sends().size();
    // Paint on a G button still returns Ok but sends nothing.
    EXPECT_TRUE(editor_.Paint(*model::GButtonId(0)).Ok());
    EXPECT_EQ(Sends().size(), after) << "a G button cannot be painted";
    editor_.Change(SelectEffect(editor_.State(), 1));
    const std::size_t other = Sends().size();
    editor_.Paint(kKeyA);
    EXPECT_EQ(Sends().size(), other) << "painting needs effect 19";
}

TEST_F(LightingEditorTest, ABaseColourChangeRepaintsMarkedKeysOnly)
{
    LoadedOn(0);
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    editor_.ChooseBrush(Brush::Base);
    // The base brush marks key A, and the paint brush then gives key B its own colour.
    editor_.Paint(kKeyA);  // follows the base colour
    editor_.ChooseBrush(Brush::Paint);
    editor_.ChangePaintColour(RgbColour(9, 9, 9));
    editor_.Paint(kKeyB);  // its own colour

    const std::size_t before = Sends().size();
    ASSERT_TRUE(editor_.ChangeBaseColour(RgbColour(200, 100, 50)).Ok());
    std::vector<Sent> expected{{1, 0, 0}};
    // The base colour change rewrites the whole slot: eight 54-byte chunks at 0 to 378, 432 bytes
    // or 144 LEDs, inside one begin and end. A second bracket then writes the 3-byte base colour
    // at record offset 12.
    for (int chunk = 0; chunk < 8; ++chunk)
        expected.push_back({17, 54, chunk * 54});
    expected.insert(expected.end(), {{2, 0, 0}, {1, 0, 0}, {6, 3, 12}, {2, 0, 0}});
    EXPECT_EQ(SendsAfter(before), expected);
    EXPECT_EQ(KeyboardColour(0, 64), RgbColour(200, 100, 50));
    // Unmarked LED 90 keeps its painted colour, and the file keeps LED 64's mark with the new
    // colour.
    EXPECT_EQ(KeyboardColour(0, 90), RgbColour(9, 9, 9));
    EXPECT_EQ(editor_.Files().ReadKeyEntry(0, 0, 64), (KeyEntry{64, RgbColour(200, 100, 50), true}));
    EXPECT_EQ(editor_.Files().ReadKeyEntry(0, 0, 90), (KeyEntry{90, RgbColour(9, 9, 9), false}));

    const std::size_t same = Sends().size();
    // Choosing the colour already set sends nothing and still returns Ok.
    EXPECT_TRUE(editor_.ChangeBaseColour(RgbColour(200, 100, 50)).Ok());
    EXPECT_EQ(Sends().size(), same) << "the same base colour again sends nothing";
}

TEST_F(LightingEditorTest, SelectingALayoutReadsItsSectionAndSends432Bytes)
{
    LoadedOn(1);
    {
        // A profile's layout file is the prefix, the profile number and ".userd". In section
        // Mode3, jcolor becomes the base colour, color the paint colour, tool=1 the base brush,
        // and the entry for LED 64 gives its colour with a nonzero mark.
        std::ofstream file(folder_.File("UserDengColor_1.userd"));
        file << "[Mode3]\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n64=0,128,255,7\n";
    }
    const std::size_t before = Sends().size();
    ASSERT_TRUE(editor_.SelectLayout(3).Ok());
    const auto sent = SendsAfter(before);
    int colourBytes = 0;
    for (const Sent& s : sent)
        if (s.command == 17)
            colourBytes += s.length;
    // However the layout is split into reports, its command-17 writes add up to the slot's 432
    // colour bytes.
    EXPECT_EQ(colourBytes, 432);
    EXPECT_EQ(editor_.CurrentBrush(), Brush::Base);
    EXPECT_EQ(editor_.State().baseColour, RgbColour(1, 2, 3));
    EXPECT_EQ(editor_.State().paintColour, RgbColour(4, 5, 6));
    EXPECT_EQ(KeyboardColour(1, 64), RgbColour(0, 128, 255));
    EXPECT_EQ(KeyboardColour(1, 90), RgbColour(255, 0, 0)) << "a key never saved is red";
    EXPECT_EQ(editor_.Files().SelectedLayout(1), 3);
}

// The keyboard shows the selected layout. Another layout and back shows and sends exactly what the
// first held: the colours read from the keyboard, the painted keys, the marks, the base colour (in
// the record too) and the brush.
TEST_F(LightingEditorTest, AnotherLayoutAndBackSendsExactlyTheFirstLayoutsColours)
{
    LoadedOn(1);
    editor_.RebuildMarks();  // the factory's black keys follow the base colour
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    // The slot is copied before selecting layout 0, which is already shown, so selecting it again
    // must leave memory byte for byte as it was.
    const auto read = Memory().colours[1];
    ASSERT_TRUE(editor_.SelectLayout(0).Ok());
    EXPECT_TRUE(Memory().colours[1] == read) << "the shown layout again: the keyboard's colours stay";
    ASSERT_TRUE(editor_.ChangeBaseColour(RgbColour(0, 0, 90)).Ok());
    editor_.ChooseBrush(Brush::Base);
    editor_.Paint(kKeyA);
    editor_.ChangePaintColour(RgbColour(1, 2, 3));
    editor_.ChooseBrush(Brush::Paint);
    editor_.Paint(kKeyB);
    editor_.ChooseBrush(Brush::Base);
    const auto shown = Memory().colours[1];
    ASSERT_EQ(KeyboardColour(1, 49), RgbColour(0, 255, 0)) << "a factory colour, never painted";

    ASSERT_TRUE(editor_.SelectLayout(4).Ok());
    EXPECT_EQ(KeyboardColour(1, 49), RgbColour(255, 0, 0)) << "a layout never kept is red";
    EXPECT_EQ(KeyboardColour(1, 90), RgbColour(255, 0, 0));
    // Each profile's record starts 35 bytes after the previous one, so profile 1's base colour at
    // record offset 12 is settings byte 47.
    EXPECT_EQ(ColourAt(Memory().settings, 35 + 12), 0u) << "its base colour is black";
    // The brush changes while layout 4 is shown; coming back to layout 0 brings back the base
    // brush, so the brush is kept for each layout.
    editor_.ChooseBrush(Brush::Paint);

    ASSERT_TRUE(editor_.SelectLayout(0).Ok());
    EXPECT_TRUE(Memory().colours[1] == shown) << "every key as it was";
    EXPECT_EQ(ColourAt(Memory().settings, 35 + 12), RgbColour(0, 0, 90));
    EXPECT_EQ(editor_.State().baseColour, RgbColour(0, 0, 90));
    EXPECT_EQ(editor_.State().paintColour, RgbColour(1, 2, 3));
    EXPECT_EQ(editor_.CurrentBrush(), Brush::Base);
    // The marks came back too: a new base colour takes the marked keys only.
    ASSERT_TRUE(editor_.ChangeBaseColour(RgbColour(7, 7, 7)).Ok());
    EXPECT_EQ(KeyboardColour(1, 64), RgbColour(7, 7, 7));
    // LED 2 is a factory black key marked by RebuildMarks, so it follows the base colour like key
    // A.
    EXPECT_EQ(KeyboardColour(1, 2), RgbColour(7, 7, 7));
    EXPECT_EQ(KeyboardColour(1, 90), RgbColour(1, 2, 3));
    EXPECT_EQ(KeyboardColour(1, 49), RgbColour(0, 255, 0));
}

// A layout file that cannot be written: the shown layout's colours could not be kept, so it stays
// shown and nothing is sent.
TEST_F(LightingEditorTest, ALayoutThatCannotBeKeptIsNotLeft)
{
    LoadedOn(0);
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    // A folder stands where profile 0's layout file would be, so the shown layout cannot be
    // written. The error names that file, and no report, selection or memory change follows.
    std::filesystem::create_directory(folder_.File("UserDengColor_0.userd"));
    const auto shown = Memory().colours[0];
    const std::size_t before = Sends().size();
    const LightingResult result = editor_.SelectLayout(3);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Describe().find("UserDengColor_0.userd"), std::string::npos) << result.Describe();
    EXPECT_EQ(Sends().size(), before);
    EXPECT_EQ(editor_.SelectedLayout(), 0);
    EXPECT_TRUE(Memory().colours[0] == shown);
}

// Each profile's keyboard colours are the layout selected last in that profile's file: choosing
// another layout there keeps them in that layout, not in the number another profile selected.
TEST_F(LightingEditorTest, EachProfileShowsTheLayoutItsFileSelectedLast)
{
    // Only profile 1's file names a selected layout, 4, in its PRESENTMODE section, and
    // SetProfile(1) takes that number rather than the 2 profile 0 just chose.
    std::ofstream(folder_.File("UserDengColor_1.userd")) << "[PRESENTMODE]\nmode=4\n";
    LoadedOn(0);
    ASSERT_TRUE(editor_.SelectLayout(2).Ok());
    editor_.SetProfile(1);
    EXPECT_EQ(editor_.SelectedLayout(), 4);
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    const Colour shown = KeyboardColour(1, 49);
    ASSERT_TRUE(editor_.SelectLayout(5).Ok());
    // Leaving layout 4 writes the shown colour of LED 49 into layout 4 of profile 1's file.
    EXPECT_EQ(editor_.Files().ReadKeyEntry(1, 4, 49).colour, shown);
    // An entry never written reads as red and marked, the same default the file gives for any
    // missing key.
    EXPECT_EQ(editor_.Files().ReadKeyEntry(1, 2, 49), (KeyEntry{49, RgbColour(255, 0, 0), true})) << "untouched";
    editor_.SetProfile(0);
    EXPECT_EQ(editor_.SelectedLayout(), 2);
}

TEST_F(LightingEditorTest, DefaultsRestoreRecordAndColoursAndMarkTheBlackKeys)
{
    LoadedOn(0);
    editor_.Change(MoveBrightness(editor_.State(), 2));
    ASSERT_TRUE(editor_.RestoreDefaults().Ok());
    const auto& record = DefaultLightingRecord();
    // The default record is compared from settings byte 3 onward, and the first 432 default colour
    // bytes with profile 0's slot.
    EXPECT_TRUE(std::equal(record.begin(), record.end(), Memory().settings.begin() + 3));
    const auto& colours = DefaultKeyColours();
    EXPECT_TRUE(std::equal(colours.begin(), colours.begin() + 432, Memory().colours[0].begin()));
    // The G buttons' light is black after defaults, so they follow a base colour change.
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    // LED 125 takes bytes 375 to 377, inside chunk 6, which covers bytes 324 to 377, so the
    // full-slot write carries its new colour.
    editor_.ChangeBaseColour(RgbColour(0, 0, 99));
    EXPECT_EQ(KeyboardColour(0, kGKeyLed), RgbColour(0, 0, 99)) << "LED 125 lies in chunk 6 and is sent";
    EXPECT_EQ(KeyboardColour(0, 29), RgbColour(255, 0, 0)) << "a coloured default key keeps its colour";
}

TEST_F(LightingEditorTest, MarksAreRebuiltFromTheColoursAndTheRecordsBaseColour)
{
    LoadedOn(0);
    // RebuildMarks marks the keys whose colour equals the record's base colour, so with a black
    // base every black key is marked.
    editor_.RebuildMarks();
    // Factory colours: LED 29 is red, LED 64 black; the factory base colour is black.
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    editor_.ChangeBaseColour(RgbColour(7, 7, 7));
    EXPECT_EQ(KeyboardColour(0, 64), RgbColour(7, 7, 7));
    EXPECT_EQ(KeyboardColour(0, 29), RgbColour(255, 0, 0));
}

TEST_F(LightingEditorTest, KeysPaintedFromOutsideKeepTheirColoursAtThePanelsNextBaseColour)
{
    LoadedOn(0);
    editor_.Change(SelectEffect(editor_.State(), kPerKeyMode));
    editor_.ChooseBrush(Brush::Base);
    editor_.Paint(kKeyA);
    editor_.Paint(kKeyB);
    // The layout file says layout 3 was selected last (in an earlier run); another editor over the
    // same keyboard and files (tavrinctl's) paints A into it.
    LightingEditor other(commands_, folder_.File("UserDengColor_"), "");
    ASSERT_TRUE(other.Load(true, 0).Ok());
    // The other editor records layout 2 as profile 0's selection and paints key A green into that
    // same layout.
    ASSERT_TRUE(other.Files().WriteSelectedLayout(0, 2));
    ASSERT_TRUE(other.PaintKeys({{kKeyA, RgbColour(0, 255, 0)}}, other.Files().SelectedLayout(0)).Ok());

    // What the window does when told: the colours read again, the marks and the layout followed.
    ASSERT_TRUE(editor_.Load(true, 0).Ok());
    editor_.RebuildMarks();
    editor_.TakeSelectedLayoutFromFile();
    EXPECT_EQ(editor_.SelectedLayout(), 2);
    ASSERT_TRUE(editor_.ChangeBaseColour(RgbColour(7, 7, 7)).Ok());
    EXPECT_EQ(KeyboardColour(0, 64), RgbColour(0, 255, 0)) << "A keeps its painted colour";
    EXPECT_EQ(KeyboardColour(0, 90), RgbColour(7, 7, 7)) << "B still follows the base colour";
    // Both keys are written into layout 2, the one taken from the file, with A unmarked and B
    // marked.
    EXPECT_EQ(editor_.Files().ReadKeyEntry(0, 2, 64), (KeyEntry{64, RgbColour(0, 255, 0), false}));
    EXPECT_EQ(editor_.Files().ReadKeyEntry(0, 2, 90), (KeyEntry{90, RgbColour(7, 7, 7), true}));
}

TEST_F(LightingEditorTest, ThePanelSwitchIsRemembered)
{
    LoadedOn(0);
    EXPECT_FALSE(editor_.PanelOpen());
    ASSERT_TRUE(editor_.SetPanelOpen(true));
    // A new editor over the same settings file, once loaded, reports the panel open, so
    // SetPanelOpen's choice is stored in that file and not only in the editor.
    LightingEditor again{commands_, folder_.File("UserDengColor_"), folder_.File("wskb.ini")};
    again.Load(false, 0);
    EXPECT_TRUE(again.PanelOpen());
}

TEST(UserColourFileTest, EntriesParseStrictlyAndNeverLoseTheFile)
{
    // An entry is four comma-separated integers: three colour parts and a mark that is true when
    // nonzero. The colour packs red in the low byte, so 0,128,255 gives 0x00FF8000.
    EXPECT_EQ(ParseKeyEntry("0,128,255,7", 3), (KeyEntry{3, 0x00FF8000, true}));
    EXPECT_EQ(ParseKeyEntry(" 1 , 2 ,3, 0", 3), (KeyEntry{3, RgbColour(1, 2, 3), false}));
    // Parts outside 0 to 255 are clamped, 300 to 255 and -5 to 0, while fewer than four fields, a
    // non-number or empty text give no entry.
    EXPECT_EQ(ParseKeyEntry("300,-5,2,1", 3), (KeyEntry{3, RgbColour(255, 0, 2), true}));
    EXPECT_FALSE(ParseKeyEntry("1,2,3", 3));
    EXPECT_FALSE(ParseKeyEntry("1,2,x,1", 3));
    EXPECT_FALSE(ParseKeyEntry("", 3));
    EXPECT_EQ(ParseColour("4,5,6"), RgbColour(4, 5, 6));

    testing::TemporaryFolder folder;
    const UserColourFile files(folder.File("u_"));
    EXPECT_EQ(files.ReadKeyEntry(0, 9, 5), (KeyEntry{5, RgbColour(255, 0, 0), true})) << "never written";
    // A layout never named has no name, while an empty name once written is kept as an empty
    // string.
    EXPECT_EQ(files.LayoutName(0, 4), std::nullopt);
    EXPECT_TRUE(files.WriteLayoutName(0, 4, ""));
    EXPECT_EQ(files.LayoutName(0, 4), "") << "an empty name is kept";
    // A folder where the file should be: nothing is written, nothing is lost.
    std::filesystem::create_directory(folder.File("u_1.userd"));
    const KeyEntry entry{5, 1, false};
    // The write fails with false because a folder stands at u_1.userd.
    EXPECT_FALSE(files.WriteKeyEntries(1, 0, std::span(&entry, 1)));
}

// Ten layouts that can be told apart: the name the user gave, else the language's numbered name.
TEST(UserColourFileTest, LayoutsAreListedByTheirNameElseTheirNumber)
{
    struct Row {
        std::optional<std::string> given;
        int layout;
        const char* numbered;
        const char* expected;
    };
    const Row rows[] = {
        {std::nullopt, 0, "Layout %d", "Layout 1"}, {"", 9, "Layout %d", "Layout 10"}, {"Desk", 2, "Layout %d", "Desk"},
        {"0", 4, "Layout %d", "0"},           // a name the user gave
        {std::nullopt, 2, "#Error", "3"},     // the text is missing
        {std::nullopt, 2, "Layout %s", "3"},  // or not a text for a number
    };
    for (const Row& row : rows)
        EXPECT_EQ(LayoutListName(row.given, row.layout, row.numbered), row.expected)
            << "layout " << row.layout << " named " << row.given.value_or("(none)");
}

// A slider step waiting behind a slow keyboard is replaced by the next only when the next writes
// every field the waiting one would have: the same profile, fields and sequences.
TEST(SupersedingKeyTest, OnlyChangesThatWriteTheSameFieldsShareAKey)
{
    // Builds one write sequence, bracketed unless told otherwise, that writes one byte of value 1
    // to each field given.
    const auto writes = [](std::initializer_list<int> fields, bool bracketed = true) {
        WriteSequence sequence{bracketed, {}};
        for (const int field : fields)
            sequence.writes.push_back({field, {1}});
        return std::vector<WriteSequence>{sequence};
    };
    // Keys match only for the same profile, the same fields and the same bracketing; an empty list
    // of sequences gives the empty key.
    EXPECT_EQ(SupersedingKey(0, writes({4})), SupersedingKey(0, writes({4})));
    EXPECT_NE(SupersedingKey(0, writes({4})), SupersedingKey(1, writes({4}))) << "another profile";
    EXPECT_NE(SupersedingKey(0, writes({3, 4})), SupersedingKey(0, writes({3}))) << "an effect change writes more";
    EXPECT_NE(SupersedingKey(0, writes({4})), SupersedingKey(0, writes({4}, false))) << "unbracketed";
    EXPECT_EQ(SupersedingKey(0, {}), "") << "nothing to write: never replaced";
}

}  // namespace
}  // namespace tavrin::lighting
