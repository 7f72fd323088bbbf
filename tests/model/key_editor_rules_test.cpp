// The key editor's decisions: the record a button edits, the page it opens on, the keys it
// captures, what applying stores, and where it is placed.
#include "model/key_editor_rules.h"

#include <gtest/gtest.h>

namespace tavrin::model {
namespace {

const KeyButton kA = KeyButtonsInOrder()[0];  // the A key
constexpr KeyCode kMediaKey = 0x120;
constexpr KeyCode kLeftWindows = 0x15B;
constexpr KeyCode kMenuKey = 0x15D;
constexpr KeyCode kPrintScreen = 0x137;

// G3 edits 258 in bank 0 and 267 in bank 1, nine records further on, and G9 in bank 1 edits 273; a
// key button edits its key's record in either bank, while the Fn button and control 1016 edit
// none.
TEST(KeyEditorRules, EachButtonEditsItsRecord)
{
    EXPECT_EQ(EditedRecordOfButton(*GButtonId(2), 0), 258u);
    EXPECT_EQ(EditedRecordOfButton(*GButtonId(2), 1), 267u);
    EXPECT_EQ(EditedRecordOfButton(kG9ButtonId, 1), 273u);
    EXPECT_EQ(EditedRecordOfButton(kA.controlId, 1), IndexFromCode(kA.code));
    EXPECT_EQ(EditedRecordOfButton(kFnButtonId, 0), std::nullopt);
    EXPECT_EQ(EditedRecordOfButton(1016, 0), std::nullopt);
}

// The page follows the record's kind, and a mouse target selects a mouse entry (right button 1,
// wheel down 4). A media value out of range opens the media page at its defaults, and a text opens
// the single key page but keeps KIND_TEXT. With macroOnly the editor opens as a macro whatever the
// record holds, and media 5 lands in the same field as in the media 5 case.
TEST(KeyEditorRules, TheEditorOpensOnTheRecordsPage)
{
    struct Case {
        const char* name;
        KeyRecord record;
        bool macroOnly;
        EditorOpening expected;
    };
    const Case cases[] = {
        {"default", {KIND_DEFAULT, 0, 0, 0, 0}, false, {KIND_DEFAULT, EditorPage::SingleKey}},
        {"a key", {KIND_KEY, 0, kA.code, 0, 0}, false, {KIND_KEY, EditorPage::SingleKey, false, 0, kA.code}},
        {"right button", {KIND_KEY, 0, kMouseRight, 0, 0}, false, {KIND_KEY, EditorPage::SingleKey, true, 1}},
        {"wheel down", {KIND_KEY, 0, kWheelDown, 0, 0}, false, {KIND_KEY, EditorPage::SingleKey, true, 4}},
        {"macro 7", {KIND_MACRO, 3, 7, 0, 0}, false, {KIND_MACRO, EditorPage::Macro, false, 0, kNoKey, 0, 0, 7}},
        {"media 5", {KIND_MEDIA, 0, 5, 0, 0}, false, {KIND_MEDIA, EditorPage::Media, false, 0, kNoKey, 5}},
        {"media out of range", {KIND_MEDIA, 0, 99, 0, 0}, false, {KIND_MEDIA, EditorPage::Media}},
        {"function 10", {KIND_FUNCTION, 0, 10, 0, 0}, false,
            {KIND_FUNCTION, EditorPage::FunctionKey, false, 0, kNoKey, 0, 10}},
        {"text keeps its kind", {KIND_TEXT, 0, 0, 0, 0}, false, {KIND_TEXT, EditorPage::SingleKey}},
        {"macro only", {KIND_MEDIA, 0, 5, 0, 0}, true, {KIND_MACRO, EditorPage::Macro, false, 0, kNoKey, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenEditorOn(c.record, c.macroOnly), c.expected) << c.name;
}

// An ordinary key is taken only on a fresh press while the keyboard is chosen. Print Screen is
// taken on release, the Windows and Menu keys are taken even with the keyboard not chosen, and the
// media key and kNoKey pass through.
TEST(KeyEditorRules, TheSingleKeyPageTakesFreshPressesAndTheDesktopsKeys)
{
    struct Case {
        KeyCode code;
        bool release;
        bool autoRepeat;
        bool keyboardChosen;
        Capture expected;
    };
    const Case cases[] = {
        {kA.code, false, false, true, Capture::Take},
        {kA.code, true, false, true, Capture::Ignore},
        {kA.code, false, true, true, Capture::Ignore},
        {kA.code, false, false, false, Capture::Ignore},
        {kPrintScreen, true, false, true, Capture::Take},
        {kMediaKey, false, false, true, Capture::PassThrough},
        {kNoKey, false, false, true, Capture::PassThrough},
        {kLeftWindows, true, false, false, Capture::Take},
        {kMenuKey, false, false, false, Capture::Take},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureOf(c.code, c.release, c.autoRepeat, c.keyboardChosen), c.expected)
            << std::hex << c.code << " release " << c.release << " repeat " << c.autoRepeat;
}

TEST(KeyEditorRules, ApplyingStoresWhatThePageProduces)
{
    const std::size_t keyA = IndexFromCode(kA.code);
    const std::size_t g3 = GRecord(2, 0);
    const std::size_t g3Bank1 = GRecord(2, 1);
    const KeyCode otherKey = KeyButtonsInOrder()[1].code;
    struct Case {
        const char* name;
        std::size_t record;
        EditorChoices choices;
        std::optional<Assignment> expected;  // nothing: the record stays as it is
    };
    // openedKind defaults to KIND_DEFAULT, so each case sets only what differs from a fresh
    // choice.
    const auto choices = [](std::uint16_t kind, std::uint16_t openedKind = KIND_DEFAULT) {
        EditorChoices c;
        c.openedKind = openedKind;
        c.kind = kind;
        return c;
    };
    EditorChoices key = choices(KIND_KEY);
    key.capturedKey = otherKey;
    EditorChoices itself = key;
    itself.capturedKey = kA.code;
    // capturedKey is set as well, which shows that a chosen mouse entry outranks a captured key;
    // entry 2 gives kMouseMiddle.
    EditorChoices mouse = choices(KIND_KEY);
    mouse.mouseChosen = true;
    mouse.mouseEntry = 2;
    mouse.capturedKey = otherKey;
    EditorChoices macro = choices(KIND_MACRO);
    macro.haveMacros = true;
    macro.macroId = 12;
    macro.cycles = 5;
    EditorChoices noMacros = macro;
    noMacros.haveMacros = false;
    EditorChoices media = choices(KIND_MEDIA);
    media.mediaEntry = 4;
    EditorChoices function = choices(KIND_FUNCTION);
    function.functionEntry = 9;
    EditorChoices programToMedia = media;
    programToMedia.openedKind = KIND_PROGRAM;
    // Capturing the key itself, or nothing, stores KIND_DEFAULT. On G3, media, function and
    // default get aux 0x0303, while a macro stores its 5 cycles as aux in either bank. A program,
    // text or disabled record left at its opened kind gives nullopt, so its data stays, but a
    // changed kind is stored.
    const Case cases[] = {
        {"another key", keyA, key, Assignment{KIND_KEY, 0, otherKey}},
        {"the key itself", keyA, itself, Assignment{KIND_DEFAULT, 0, 0}},
        {"nothing captured", keyA, choices(KIND_KEY), Assignment{KIND_DEFAULT, 0, 0}},
        {"a mouse function", keyA, mouse, Assignment{KIND_KEY, 0, kMouseMiddle}},
        {"a macro", keyA, macro, Assignment{KIND_MACRO, 5, 12}},
        {"no macros", keyA, noMacros, Assignment{KIND_DEFAULT, 0, 0}},
        {"media on G3", g3, media, Assignment{KIND_MEDIA, 0x0303, 4}},
        {"macro on G3 of bank 1", g3Bank1, macro, Assignment{KIND_MACRO, 5, 12}},
        {"function key on G3", g3, function, Assignment{KIND_FUNCTION, 0x0303, 9}},
        {"cleared G3", g3, choices(KIND_DEFAULT), Assignment{KIND_DEFAULT, 0x0303, 0}},
        {"a program left as it was", keyA, choices(KIND_PROGRAM, KIND_PROGRAM), std::nullopt},
        {"a text on G3 left as it was", g3, choices(KIND_TEXT, KIND_TEXT), std::nullopt},
        {"a disabled key left as it was", keyA, choices(KIND_DISABLED, KIND_DISABLED), std::nullopt},
        {"a program cleared", keyA, choices(KIND_DEFAULT, KIND_PROGRAM), Assignment{KIND_DEFAULT, 0, 0}},
        {"a program made a media key", keyA, programToMedia, Assignment{KIND_MEDIA, 0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignmentOf(c.record, c.choices), c.expected) << c.name;
}

// From a 40 by 30 button at (100, 100) the editor goes right of it and below it: (140, 130). At x
// 900, 940 + 300 passes 1000, so it goes left to 900 - 300 = 600; at y 700, 730 + 200 passes 800,
// so it goes above to 700 - 200 = 500. When neither side fits it stays right or below, past the
// screen edge.
TEST(KeyEditorRules, TheEditorGoesBesideTheButtonInsideTheScreen)
{
    const ScreenRect screen{0, 0, 1000, 800};
    constexpr int kWidth = 300;
    constexpr int kHeight = 200;
    struct Case {
        const char* name;
        ScreenRect button;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {"right and below", {100, 100, 40, 30}, {140, 130}},
        {"left at the right edge", {900, 100, 40, 30}, {600, 130}},
        {"above at the bottom", {100, 700, 40, 30}, {140, 500}},
        {"right when neither side fits", {0, 100, 990, 30}, {990, 130}},
        {"below and right when neither height fits", {900, 100, 40, 650}, {940, 750}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBeside(c.button, kWidth, kHeight, screen), c.expected) << c.name;
}

// Here the editor is level with the button's top and is kept inside the window: overflowing the
// bottom moves it up to 800 - 200 = 600, a width fitting neither side puts it at 1000 - 300 = 700,
// and a height over 800 pins it at 0.
TEST(KeyEditorRules, InsideItsWindowTheEditorGoesBesideTheButtonAndStaysInside)
{
    const ScreenRect window{0, 0, 1000, 800};
    constexpr int kWidth = 300;
    struct Case {
        const char* name;
        ScreenRect button;
        int height;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {"right, level with the button", {100, 100, 40, 30}, 200, {140, 100}},
        {"left at the right edge", {900, 100, 40, 30}, 200, {600, 100}},
        {"moved up at the bottom", {100, 700, 40, 30}, 200, {140, 600}},
        {"against the right edge when neither side fits", {0, 100, 990, 30}, 200, {700, 100}},
        {"at the top when taller than the window", {100, 100, 40, 30}, 900, {140, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceBesideWithin(c.button, kWidth, c.height, window), c.expected) << c.name;
}

}  // namespace
}  // namespace tavrin::model
