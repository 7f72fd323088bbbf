/*
 * Tests focus-driven profile switching: whole-text pattern matching, reading and writing the rule
 * file, choosing a profile by the first matching rule, and the FocusFollower that decides whether
 * and when to write that profile to the keyboard. The follower tests feed it focus changes and
 * keyboard reports at fixed offsets from a start time, then check its Write, Wait, Blocked or
 * Nothing decision. Written and OnKeyboardProfile are called in the order a real write and its
 * report arrive. The follower uses that order to tell its own writes from a switch made on the
 * keyboard.
 */
#include "profiles/focus_rules.h"

#include <gtest/gtest.h>

#include "profiles/focus_follower.h"

namespace tavrin::profiles {
namespace {

using namespace std::chrono_literals;
using Action = FollowDecision::Action;

TEST(FocusRules, PatternsMatchWholeTextsWithStarsAndNoCase)
{
    // Each row gives a pattern, a text, and whether the pattern must cover the whole text; "steam"
    // against "Steam" shows that letter case is ignored.
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // "*.exe" against "game.exe.bak" shows that the match is anchored at the end. The two
    // empty-pattern rows show that an empty pattern matches only an empty text.
    const Case cases[] = {
        {"steam", "Steam", true},
        {"steam", "steam_app_1", false},
        {"steam_app_*", "steam_app_570", true},
        {"*blender*", "scene.blend - Blender 3.4", true},
        {"*", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*.exe", "game.exe.bak", false},
        {"", "", true},
        {"", "x", false},
        {"**a", "ba", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPattern(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    // A pattern of many stars against a long title stays quick: bounded by the product of the lengths.
    std::string stars(500, '*');
    // The final 'b' appears nowhere among the 1000 'a's, so every way of spreading the 500 stars
    // must be ruled out before the answer can be false.
    stars += 'b';
    EXPECT_FALSE(MatchesPattern(stars, std::string(1000, 'a')));
}

TEST(FocusRules, AFileIsReadLineByLineAndABadLineIsToldAndSkipped)
{
    const ParsedFocusRules parsed = ParseFocusRules("# comment\n"
                                                    "app steam_app_* = 2\n"
                                                    "\n"
                                                    "title *a = b* = 3\r\n"
                                                    "app = 1\n"
                                                    "window foo = 1\n"
                                                    "app code = 4\n"
                                                    "otherwise = leave\n"
                                                    "otherwise = 1\n");
    ASSERT_EQ(parsed.rules.rules.size(), 2u);
    EXPECT_EQ(parsed.rules.rules[0], (FocusRule{FocusRule::Field::AppId, "steam_app_*", 1}));
    // The split is made at the last '=', and the "\r\n" ending does not stay in the profile, so
    // "3\r" is still read as 3 and stored as 2.
    EXPECT_EQ(parsed.rules.rules[1], (FocusRule{FocusRule::Field::Title, "*a = b*", 2})) << "the last '=' counts";
    EXPECT_EQ(parsed.rules.otherwise, 0);
    std::vector<std::size_t> lines;
    for (const FocusRuleProblem& problem : parsed.problems)
        lines.push_back(problem.line);
    // Problem line numbers count from 1 and include the comment and blank lines.
    EXPECT_EQ(lines, (std::vector<std::size_t>{5, 6, 7, 9}));
    EXPECT_EQ(parsed.problems[2].message, "the profile is 1, 2 or 3");

    EXPECT_EQ(ParseFocusRules(FormatFocusRules(parsed.rules)).rules, parsed.rules) << "written and read back";
    EXPECT_FALSE(ParseFocusRules("").rules.otherwise) << "no rules: the keyboard is left alone";
    std::string longLine = "app ";
    // A pattern of 2000 characters gives exactly one problem for its line.
    longLine.append(2000, 'x').append(" = 1\n");
    EXPECT_EQ(ParseFocusRules(longLine).problems.size(), 1u);
}

TEST(FocusRules, TheFirstMatchingRuleChoosesElseOtherwise)
{
    // The rules have indexes 0 to 2. A FocusChoice holds the stored profile first and the index of
    // the rule that chose it second.
    const FocusRules rules = ParseFocusRules("app foot = 2\ntitle *vim* = 3\napp * = 1\n").rules;
    // "foot" matches rule 0 ("= 2"), which gives profile 1 and index 0. Rule 0 wins even though
    // the title would also match rule 1.
    EXPECT_EQ(ChooseProfile(rules, {"foot", "vim notes", ""}), (FocusChoice{1, 0}));
    // "kitty" fails rule 0, and "VIM" matches "*vim*" without regard to case. That gives profile 2
    // from rule 1.
    EXPECT_EQ(ChooseProfile(rules, {"kitty", "VIM", ""}), (FocusChoice{2, 1}));
    EXPECT_EQ(ChooseProfile(rules, {"kitty", "shell", ""}), (FocusChoice{0, 2}));
    EXPECT_EQ(ChooseProfile(FocusRules{}, {"kitty", "shell", ""}), (FocusChoice{}));
    // The app id "Xterm" matches nothing, but the third field "foot" matches rule 0.
    EXPECT_EQ(ChooseProfile(rules, {"Xterm", "shell", "foot"}), (FocusChoice{1, 0})) << "X11's instance part too";
}

class FocusFollowerTest : public ::testing::Test {
protected:
    FocusFollowerTest()
        : follower_(ParseFocusRules("app game = 2\napp editor = 3\notherwise = 1\n").rules)
    {
    }
    // The time is an offset from start_. The keyboard's running profile defaults to 0, and no
    // obstacles are given by default.
    FollowDecision Focus(
        const char* appId, std::chrono::milliseconds at, int keyboard = 0, const FollowObstacles& obstacles = {})
    {
        return follower_.OnFocus({appId, "", ""}, start_ + at, keyboard, obstacles);
    }
    static FollowDecision Write(int profile) { return {Action::Write, profile, FollowReason::None, {}}; }

    FocusFollower follower_;
    // Every event time is start_ plus a known offset, so due times can be compared exactly and do
    // not depend on the real clock.
    const std::chrono::steady_clock::time_point start_{std::chrono::seconds(100)};
};

TEST_F(FocusFollowerTest, AFocusChangeWritesTheRulesProfileOnlyWhenTheKeyboardRunsAnother)
{
    EXPECT_EQ(Focus("game", 0ms), Write(1));
    // The write is confirmed before the keyboard reports it, as it would be in real use. This way
    // the report of 1 counts as the program's own.
    follower_.Written(1);
    follower_.OnKeyboardProfile(1);
    EXPECT_EQ(Focus("game", 1s, 1).action, Action::Nothing) << "already runs it";
    EXPECT_EQ(Focus("browser", 2s, 1), Write(0)) << "otherwise";
    // The browser fell to the otherwise line, so no rule index is recorded.
    EXPECT_EQ(follower_.Choice(), (FocusChoice{0, std::nullopt}));
}

TEST_F(FocusFollowerTest, ABurstIsFollowedOnceToItsLastApplication)
{
    EXPECT_EQ(Focus("game", 0ms), Write(1)) << "a lone change is followed at once";
    // Each change that comes soon after the last one delays the write until the window after it
    // has passed. The due time moves later with each change.
    for (const auto& [app, at] : {std::pair{"editor", 40ms}, {"browser", 90ms}, {"editor", 200ms}}) {
        const FollowDecision wait = Focus(app, at, 1);
        EXPECT_EQ(wait.action, Action::Wait);
        EXPECT_EQ(wait.due, start_ + at + kFocusBurstWindow);
    }
    // The last change was at 200 ms. The write is still waiting at 300 ms and is made at 350 ms,
    // so the window is more than 100 ms and at most 150 ms.
    EXPECT_EQ(follower_.OnDue(start_ + 300ms, 1, {}).action, Action::Wait) << "not settled yet";
    EXPECT_EQ(follower_.OnDue(start_ + 350ms, 1, {}), Write(2));
    // The keyboard already runs 2, the editor's profile, so nothing is left to do.
    EXPECT_EQ(follower_.OnDue(start_ + 400ms, 2, {}).action, Action::Nothing);
    EXPECT_EQ(Focus("game", 2s, 2), Write(1)) << "after the burst, at once again";
}

TEST_F(FocusFollowerTest, WhatStandsInTheWayIsToldAndRetriedWhenItIsGone)
{
    struct Case {
        FollowObstacles obstacles;
        FollowDecision::Action action;
        FollowReason reason;
    };
    // FollowObstacles holds: an editor open, a busy keyboard, and the profile holding unapplied
    // edits, if any. Edits block the write only when they are in a profile other than the target,
    // 1.
    const Case cases[] = {
        {{true, false, std::nullopt}, Action::Blocked, FollowReason::EditorOpen},
        {{false, true, std::nullopt}, Action::Blocked, FollowReason::KeyboardBusy},
        {{false, false, 0}, Action::Blocked, FollowReason::EditsWaiting},
        {{false, false, 1}, Action::Write, FollowReason::None},  // the edits are in the target profile
    };
    for (const Case& c : cases) {
        // A fresh follower for each row keeps one row's pending write from affecting the next.
        FocusFollower follower(follower_.Rules());
        const FollowDecision decision = follower.OnFocus({"game", "", ""}, start_, 0, c.obstacles);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.reason, c.reason);
        // Even a blocked decision names the profile it would write, so a later Retry knows what to
        // write.
        EXPECT_EQ(decision.profile, 1);
        EXPECT_EQ(follower.Retry(0, {}), Write(1)) << "nothing in the way any more";
    }
}

TEST_F(FocusFollowerTest, ASwitchOnTheKeyboardHoldsUntilTheFocusChanges)
{
    EXPECT_EQ(Focus("game", 0ms), Write(1));
    follower_.Written(1);
    follower_.OnKeyboardProfile(1);
    EXPECT_FALSE(follower_.KeyboardHolds()) << "the program's own write";
    // No write of the program's own is waiting for this report, so it is a switch made on the
    // keyboard.
    follower_.OnKeyboardProfile(2);
    EXPECT_TRUE(follower_.KeyboardHolds());
    // Writes faster than the keyboard reports: the reports of the program's own are no switch.
    EXPECT_EQ(Focus("editor", 500ms, 2).action, Action::Nothing) << "the keyboard runs it already";
    EXPECT_FALSE(follower_.KeyboardHolds());
    follower_.Written(0);
    follower_.Written(1);
    follower_.OnKeyboardProfile(1);
    EXPECT_FALSE(follower_.KeyboardHolds()) << "the last write's report stands for the one before";
    follower_.OnKeyboardProfile(0);
    EXPECT_TRUE(follower_.KeyboardHolds()) << "no write of the program's own is waiting: the keyboard's switch";
    // While the keyboard holds, a Retry does not override the user's switch.
    EXPECT_EQ(follower_.Retry(2, {}).action, Action::Nothing);
    EXPECT_EQ(Focus("game", 1s, 2), Write(1)) << "the focus changed: the rules again";
    EXPECT_FALSE(follower_.KeyboardHolds());
}

}  // namespace
}  // namespace tavrin::profiles
