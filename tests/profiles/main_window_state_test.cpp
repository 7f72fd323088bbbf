// The main window's decisions without a window: which profile it shows, what Defaults does, what is
// read again when the keyboard may have changed, and when the lighting is read.
#include <gtest/gtest.h>

#include "profiles/main_window_state.h"

namespace tavrin::profiles {
namespace {

using model::Answer;

// Each case sets one active value. An unreadable profile shows profile 0 with no button marked and
// no label. Profiles 0 to 2 show and mark themselves. Both the default mode and 7, which no button
// stands for, show profile 0 with the working-mode label and no marked button.
TEST(MainWindowState, TheProfileShownTheMarkedButtonAndTheWorkingModeLabel)
{
    const struct {
        int active;
        int shown;
        // Left empty when no profile button should look pressed.
        std::optional<int> marked;
        bool label;
    } cases[] = {{kUnknownProfile, 0, std::nullopt, false}, {0, 0, 0, false}, {1, 1, 1, false}, {2, 2, 2, false},
        {kDefaultModeProfile, 0, std::nullopt, true}, {7, 0, std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active);
        MainWindowState state;
        state.SetActive(c.active);
        EXPECT_EQ(state.ShownProfile(), c.shown);
        EXPECT_EQ(state.MarkedProfileButton(), c.marked);
        EXPECT_EQ(state.ShowsWorkingModeLabel(), c.label);
    }
    MainWindowState state;
    // SetActive returns true only when the active value differs from the one it holds, so
    // repeating kDefaultModeProfile returns false.
    EXPECT_TRUE(state.SetActive(kDefaultModeProfile)) << "a change is told, so that the lighting follows";
    EXPECT_FALSE(state.SetActive(kDefaultModeProfile));
    EXPECT_TRUE(state.SetActive(1));
    EXPECT_FALSE(state.ShowsWorkingModeLabel()) << "a profile button leaves the default mode";
}

// A plan holds the step, the profile to reset, and whether the lighting is reset as well. Only the
// Ask step names a profile, and only an open panel adds the lighting. An unknown profile and the
// default mode both give -1 and false.
TEST(MainWindowState, WhatDefaultsDoes)
{
    using Step = DefaultsPlan::Step;
    const struct {
        const char* name;
        int active;
        bool panelOpen;
        DefaultsPlan plan;
    } cases[] = {
        {"profile 1, panel closed: the keys only", 0, false, {Step::Ask, 0, false}},
        {"profile 3, panel open: the lighting too", 2, true, {Step::Ask, 2, true}},
        {"unreadable profile: nothing is reset", kUnknownProfile, true, {Step::ActiveUnknown, -1, false}},
        {"default mode: nothing to reset", kDefaultModeProfile, true, {Step::Nothing, -1, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanDefaults(c.active, c.panelOpen), c.plan) << c.name;
}

TEST(MainWindowState, WhatIsReadWhenTheKeyboardMayHaveChanged)
{
    // Three outcomes: read every profile again, ask the user first, or keep the edits. Keeping
    // them still reads the active profile and the key colours and forgets the key maps.
    KeyboardChangeReads full;
    full.profiles = true;
    KeyboardChangeReads ask;
    ask.ask = true;
    KeyboardChangeReads kept;
    kept.activeProfile = kept.keyColours = kept.forgetKeyMaps = true;
    // A missing answer means the question has not been answered yet. Edits that wait under a
    // returning session are kept without a question, while a keyboard that came asks about them.
    const struct {
        const char* name;
        KeyboardReturn event;
        bool pending;
        std::optional<Answer> answer;
        KeyboardChangeReads reads;
    } cases[] = {
        {"keyboard came, nothing waits", KeyboardReturn::KeyboardCame, false, std::nullopt, full},
        {"keyboard came over edits: asked", KeyboardReturn::KeyboardCame, true, std::nullopt, ask},
        {"keyboard came over edits, Yes", KeyboardReturn::KeyboardCame, true, Answer::Yes, full},
        {"keyboard came over edits, No: kept", KeyboardReturn::KeyboardCame, true, Answer::No, kept},
        {"session back, nothing waits", KeyboardReturn::SessionBack, false, std::nullopt, full},
        {"session back over edits: kept unasked", KeyboardReturn::SessionBack, true, std::nullopt, kept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadsAfterReturn(c.event, c.pending, c.answer), c.reads) << c.name;
}

TEST(MainWindowState, ALightingReadWaitsForThePanelAndMergesWithTheNext)
{
    using Read = MainWindowState::LightingRead;
    MainWindowState state;
    // With the panel open the read is returned to run at once, so nothing is left waiting
    // afterwards.
    EXPECT_EQ(state.AskLightingRead({false, false}, true), (Read{true, false}))
        << "the first read takes the per-key colours too";
    EXPECT_EQ(state.TakeWaitingLightingRead(), std::nullopt);
    // With the panel closed each request is stored instead of run. The stored ones are merged
    // field by field, so {false, true} and {true, false} come back as {true, true}, and taking
    // them clears the store.
    EXPECT_EQ(state.AskLightingRead({false, true}, false), std::nullopt) << "no panel: nothing read";
    EXPECT_EQ(state.AskLightingRead({true, false}, false), std::nullopt);
    EXPECT_EQ(state.TakeWaitingLightingRead(), (Read{true, true})) << "both reads in one";
    EXPECT_EQ(state.TakeWaitingLightingRead(), std::nullopt);
}

TEST(MainWindowState, TheKeySelectModeNamesTheOtherMode)
{
    MainWindowState state;
    // The label names the mode the button switches to, not the current one: colour keys before the
    // toggle, function keys after it.
    EXPECT_STREQ(state.SwitchModeLabel(), kSwitchToColourKeysText);
    state.ToggleKeySelectMode();
    EXPECT_TRUE(state.KeySelectMode());
    EXPECT_STREQ(state.SwitchModeLabel(), kSwitchToFunctionKeysText);
}

}  // namespace
}  // namespace tavrin::profiles
