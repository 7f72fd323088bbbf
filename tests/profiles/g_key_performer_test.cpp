// G key presses performed through a recording input device: the order of what is sent, a second
// press stopping its macro, presses while the session is locked, programs, and a refusing device.
#include "profiles/g_key_performer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/recording_input.h"

namespace tavrin::profiles {
namespace {

using namespace std::chrono_literals;
using Type = model::InputStep::Type;
using Steps = std::vector<model::InputStep>;

using testing::RecordingInput;

// Records each pause; while `hold` is set a pause lasts until the action is cut short.
class RecordingPauses : public PerformerPauses {
public:
    // Records the duration and marks that a pause began. When hold is set, the pause waits on wake
    // under the performer's lock until cut returns true. This freezes a macro mid-pause until
    // something cuts it short: a second press, a stop key, a lock or Stop.
    void Pause(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::chrono::milliseconds duration,
        const std::function<bool()>& cut) override
    {
        pauses.push_back(duration);
        entered = true;
        if (hold)
            wake.wait(lock, cut);
    }
    std::vector<std::chrono::milliseconds> pauses;  // written under the performer's lock
    // These are atomic because the test thread reads them while the performer's thread writes
    // them.
    std::atomic<bool> hold{false};
    std::atomic<bool> entered{false};
};

// Builds an Input action from raw steps; isMacro marks it as a macro that a second press of its
// key can stop.
GKeyAction Input(Steps steps, bool isMacro = false)
{
    GKeyAction action;
    action.kind = GKeyAction::Kind::Input;
    action.isMacro = isMacro;
    action.input.steps = std::move(steps);
    return action;
}

// Polls every millisecond for up to 10 seconds. A false result makes the ASSERT fail instead of
// hanging the test.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Input is sent from another thread (Idle is polled), so the test thread must wait for
        // that work to finish.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class GKeyPerformerTest : public ::testing::Test {
protected:
    RecordingInput input_;
    RecordingPauses pauses_;
    std::vector<std::vector<std::string>> launched_;
    bool launchWorks_ = true;
    // input_ and pauses_ are declared before performer_, so they already exist when it takes them.
    // The launcher records each command and reports success from launchWorks_.
    GKeyPerformer performer_{input_,
        [this](const std::vector<std::string>& words) {
            launched_.push_back(words);
            return launchWorks_;
        },
        pauses_,
        // A layout that types "a" as key 30 and nothing else.
        [](std::u16string_view text) {
            model::InputPlan plan;
            for (char16_t c : text)
                if (c == u'a')
                    plan.steps.insert(plan.steps.end(), {{Type::Press, 30}, {Type::Release, 30}});
                else
                    ++plan.skipped;
            return plan;
        },
        [this](const GKeyTrouble& trouble) {
            std::lock_guard lock(troubleMutex_);
            troubles_.push_back(trouble);
        }};
    std::mutex troubleMutex_;
    std::vector<GKeyTrouble> troubles_;
    const device::GKeyPress g1_{0, 0};
    const device::GKeyPress g2_{1, 0};
    // The Wait step is never sent as input; it becomes a 300 ms pause between Shift's press and A.
    const Steps shiftThenA_
        = {{Type::Press, 42}, {Type::Wait, 300}, {Type::Press, 30}, {Type::Release, 30}, {Type::Release, 42}};
};

TEST_F(GKeyPerformerTest, ActionsAreSentInOrderWithTheirPauses)
{
    performer_.Press(g1_, Input(shiftThenA_, true));
    performer_.Press(g2_, Input({{Type::WheelDown, 0}}));
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    EXPECT_EQ(input_.Sent(),
        (Steps{{Type::Press, 42}, {Type::Press, 30}, {Type::Release, 30}, {Type::Release, 42}, {Type::WheelDown, 0}}));
    EXPECT_EQ(pauses_.pauses, std::vector<std::chrono::milliseconds>{300ms});
    EXPECT_EQ(performer_.Failures(), 0u);
}

TEST_F(GKeyPerformerTest, TheSameGKeyAgainStopsItsMacroAndReleasesWhatItHeld)
{
    // hold freezes the macro in its 300 ms pause after Shift is pressed.
    pauses_.hold = true;
    performer_.Press(g1_, Input(shiftThenA_, true));
    ASSERT_TRUE(WaitUntil([&] { return pauses_.entered.load(); }));
    performer_.Press(g2_, Input({{Type::Press, 2}, {Type::Release, 2}}));  // waits its turn
    performer_.Press(g1_, Input(shiftThenA_, true));
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    // The second G1 press cuts the pause, so Shift is released and A is never sent. G2, which was
    // queued, runs after that. The second press only stops the macro and does not play it again.
    EXPECT_EQ(input_.Sent(), (Steps{{Type::Press, 42}, {Type::Release, 42}, {Type::Press, 2}, {Type::Release, 2}}))
        << "Shift released, A never sent, G2 after, and the second G1 press played nothing";
}

TEST_F(GKeyPerformerTest, AStopMacroKeyStopsWhatPlays)
{
    pauses_.hold = true;
    performer_.Press(g1_, Input(shiftThenA_, true));
    ASSERT_TRUE(WaitUntil([&] { return pauses_.entered.load(); }));
    GKeyAction stop;
    stop.kind = GKeyAction::Kind::StopMacro;
    performer_.Press(g2_, stop);
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    EXPECT_EQ(input_.Sent(), (Steps{{Type::Press, 42}, {Type::Release, 42}}));
}

TEST_F(GKeyPerformerTest, NothingIsPerformedWhileTheSessionIsLocked)
{
    pauses_.hold = true;
    performer_.Press(g1_, Input(shiftThenA_, true));
    ASSERT_TRUE(WaitUntil([&] { return pauses_.entered.load(); }));
    // Locking the session cuts the frozen macro and releases Shift.
    performer_.SetSessionLocked(true);
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    performer_.Press(g2_, Input({{Type::Press, 2}, {Type::Release, 2}}));
    // A press while the session is locked leaves the performer idle at once, with nothing queued.
    EXPECT_TRUE(performer_.Idle());
    performer_.SetSessionLocked(false);
    performer_.Press(g2_, Input({{Type::Press, 3}, {Type::Release, 3}}));
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    EXPECT_EQ(input_.Sent(), (Steps{{Type::Press, 42}, {Type::Release, 42}, {Type::Press, 3}, {Type::Release, 3}}));
}

TEST_F(GKeyPerformerTest, ProgramsStartAndWhatWentWrongIsReported)
{
    GKeyAction launch;
    launch.kind = GKeyAction::Kind::Launch;
    launch.command = {"/usr/bin/true", "--flag"};
    performer_.Press(g1_, launch);
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0], launch.command);
    EXPECT_EQ(performer_.Failures(), 0u);

    // From here on, the launch fails and then the device refuses the input. Each failure adds one
    // to Failures and makes one trouble report.
    launchWorks_ = false;
    performer_.Press(g1_, launch);
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    input_.refuse = true;
    performer_.Press(g2_, Input({{Type::Press, 2}, {Type::Release, 2}}));
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    EXPECT_EQ(performer_.Failures(), 2u) << "the program, and the press whose steps the device refused";
    std::lock_guard lock(troubleMutex_);
    ASSERT_EQ(troubles_.size(), 2u);
    EXPECT_TRUE(troubles_[0].notStarted);
    EXPECT_EQ(troubles_[0].program, "/usr/bin/true");
    EXPECT_EQ(troubles_[0].press, g1_);
    EXPECT_TRUE(troubles_[1].refused);
    EXPECT_FALSE(troubles_[1].notStarted);
}

TEST_F(GKeyPerformerTest, ATextIsTypedAndWhatTheLayoutLacksIsCountedOnce)
{
    GKeyAction type;
    type.kind = GKeyAction::Kind::Type;
    // Two 'a's and two characters the layout lacks. The two 'a's are sent and the two others are
    // counted in one report.
    type.text = u"a\u00e9a\u00e9";
    performer_.Press(g1_, type);
    ASSERT_TRUE(WaitUntil([&] { return performer_.Idle(); }));
    EXPECT_EQ(input_.Sent(), (Steps{{Type::Press, 30}, {Type::Release, 30}, {Type::Press, 30}, {Type::Release, 30}}))
        << "what the layout cannot type is left out, never sent as something else";
    std::lock_guard lock(troubleMutex_);
    ASSERT_EQ(troubles_.size(), 1u) << "one report for the whole text";
    EXPECT_EQ(troubles_[0].untyped, 2u);
}

TEST(GKeyPerformerWithoutLayout, TypesNothingAndSaysSo)
{
    RecordingInput input;
    // These are the base pauses, not the recording ones, so pauses really take time, as the
    // real-time test checks.
    PerformerPauses pauses;
    std::optional<GKeyTrouble> told;
    // With no layout, all three characters count as untyped.
    GKeyPerformer performer(input, nullptr, pauses, {}, [&](const GKeyTrouble& trouble) { told = trouble; });
    GKeyAction type;
    type.kind = GKeyAction::Kind::Type;
    type.text = u"abc";
    performer.Press({0, 0}, type);
    ASSERT_TRUE(WaitUntil([&] { return performer.Idle(); }));
    EXPECT_TRUE(input.Sent().empty());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->untyped, 3u);
}

TEST_F(GKeyPerformerTest, StoppingWhileAMacroPlaysReleasesWhatItHeld)
{
    pauses_.hold = true;
    performer_.Press(g1_, Input(shiftThenA_, true));
    ASSERT_TRUE(WaitUntil([&] { return pauses_.entered.load(); }));
    // Stop returns after the held Shift has been released, so the check needs no wait. After it, a
    // press sends nothing.
    performer_.Stop();
    EXPECT_EQ(input_.Sent(), (Steps{{Type::Press, 42}, {Type::Release, 42}}));
    performer_.Press(g2_, Input({{Type::Press, 2}}));
    EXPECT_EQ(input_.Sent().size(), 2u) << "nothing after the stop";
}

TEST(GKeyPerformerRealTime, AMacrosDelaysAreWaitedOut)
{
    RecordingInput input;
    PerformerPauses pauses;
    GKeyPerformer performer(input, nullptr, pauses);
    const auto start = std::chrono::steady_clock::now();
    // The two waits add up to 50 ms. The trailing wait is still waited out, even though no step
    // follows it.
    performer.Press({0, 0}, Input({{Type::Press, 30}, {Type::Wait, 30}, {Type::Release, 30}, {Type::Wait, 20}}, true));
    ASSERT_TRUE(WaitUntil([&] { return performer.Idle(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_EQ(input.Sent(), (Steps{{Type::Press, 30}, {Type::Release, 30}}));
}

}  // namespace
}  // namespace tavrin::profiles
