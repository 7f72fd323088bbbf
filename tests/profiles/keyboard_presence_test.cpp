#include "profiles/keyboard_presence.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::profiles {
namespace {

using namespace std::chrono_literals;

class KeyboardPresenceTest : public ::testing::Test {
protected:
    // Each hook notes itself: "+" arrived, "-" removed, the presence changed to a number, "open".
    KeyboardPresence::Window Window()
    {
        KeyboardPresence::Window window;
        window.ready = [this] { return ready_.load(); };
        window.arrived = [this] { Note("+"); };
        window.removed = [this] { Note("-"); };
        window.changed = [this](std::uint32_t presence) {
            std::lock_guard lock(mutex_);
            changes_.push_back(presence);
            steps_.push_back(std::to_string(presence));
        };
        window.open = [this] {
            ++opens_;
            Note("open");
        };
        return window;
    }
    void Note(const char* step)
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(step);
    }
    std::vector<std::uint32_t> Changes()
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

    std::atomic<bool> ready_{true};
    std::atomic<bool> shownOnce_{false};
    std::atomic<int> opens_{0};
    std::mutex mutex_;
    std::vector<std::uint32_t> changes_;
    std::vector<std::string> steps_;
};

TEST_F(KeyboardPresenceTest, OpensTheWindowOnTheFirstArrivalOnly)
{
    KeyboardPresence presence(Window(), shownOnce_);
    for (std::uint32_t value : {1u, 1u, 0u, 1u, 2u})
        presence.OnKeyboardPresence(value);
    EXPECT_EQ(Changes(), (std::vector<std::uint32_t>{1, 0, 1, 2})) << "an unchanged value does nothing";
    EXPECT_EQ(opens_, 1);
    EXPECT_TRUE(shownOnce_);
    EXPECT_EQ(presence.LastPresence(), 2u);
}

TEST_F(KeyboardPresenceTest, ArrivalAndRemovalComeBeforeTheChangeAndTheOpening)
{
    KeyboardPresence presence(Window(), shownOnce_);
    for (std::uint32_t value : {1u, 0u, 0u, 1u})
        presence.OnKeyboardPresence(value);
    EXPECT_EQ(steps_, (std::vector<std::string>{"+", "1", "open", "-", "0", "+", "1"}));
}

TEST_F(KeyboardPresenceTest, TheLastPresenceChangesOnlyOnceTheWindowFollowed)
{
    // The window's "is the keyboard there?" must not say yes before the arrival's reload is done.
    auto window = Window();
    KeyboardPresence* presence = nullptr;
    std::uint32_t duringArrival = 99;
    window.arrived = [&] { duringArrival = presence->LastPresence(); };
    KeyboardPresence followed(window, shownOnce_);
    presence = &followed;
    followed.OnKeyboardPresence(1);
    EXPECT_EQ(duringArrival, 0u);
    EXPECT_EQ(followed.LastPresence(), 1u);
}

// A second start asks the window to open while the keyboard is arriving: the window cannot say the
// keyboard is there yet, nor that it is missing; the arrival opens it once followed, and only then.
TEST_F(KeyboardPresenceTest, AnOpenAskedDuringAnArrivalOpensOnceItIsFollowed)
{
    shownOnce_ = true;  // started to the tray
    auto window = Window();
    KeyboardPresence* presence = nullptr;
    bool deferred = false;
    int changes = 0;
    window.changed = [&](std::uint32_t) {
        if (++changes == 1) {
            deferred = presence->OpenAfterArrival();
            EXPECT_EQ(opens_, 0) << "not before the arrival is followed";
        }
    };
    KeyboardPresence followed(window, shownOnce_);
    presence = &followed;
    EXPECT_FALSE(followed.OpenAfterArrival()) << "nothing arriving: the caller decides";
    followed.OnKeyboardPresence(1);
    EXPECT_TRUE(deferred);
    EXPECT_EQ(opens_, 1);
    followed.OnKeyboardPresence(0);
    followed.OnKeyboardPresence(1);
    EXPECT_EQ(opens_, 1) << "a request is answered once";
    EXPECT_EQ(changes, 3);
}

TEST_F(KeyboardPresenceTest, NeverOpensOnceShownOnceIsSet)
{
    shownOnce_ = true;  // "/Start", or no keyboard at start-up
    KeyboardPresence presence(Window(), shownOnce_);
    presence.OnKeyboardPresence(1);
    EXPECT_EQ(opens_, 0);
    EXPECT_EQ(presence.LastPresence(), 1u);
}

TEST_F(KeyboardPresenceTest, WorkersWaitForTheWindowAndStopWhenAsked)
{
    ready_ = false;
    KeyboardPresence presence(Window(), shownOnce_);
    presence.Start(1);
    std::this_thread::sleep_for(120ms);
    EXPECT_TRUE(Changes().empty()) << "nothing happens before the window is ready";
    ready_ = true;
    for (int i = 0; i < 100 && Changes().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Changes(), std::vector<std::uint32_t>{1});

    ready_ = false;
    presence.Start(0);
    presence.Stop();  // returns although the worker still waits for the window
    EXPECT_EQ(presence.LastPresence(), 1u);
}

// How many threads this process runs.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// While the window follows one value (a message is open over it), the keyboard flaps a thousand
// times: no thread is added, at most two values wait, and the presence comes out right, a replug
// followed as a removal and an arrival.
TEST_F(KeyboardPresenceTest, AKeyboardThatFlapsWhileTheWindowIsBusyCostsOneThread)
{
    std::mutex gate;
    std::condition_variable opened;
    bool release = false;
    bool held = false;
    auto window = Window();
    window.arrived = [&] {
        Note("+");
        std::unique_lock lock(gate);
        if (!held) {
            held = true;  // only the first arrival is held
            opened.notify_all();
            opened.wait(lock, [&] { return release; });
        }
    };
    KeyboardPresence presence(window, shownOnce_);
    presence.Start(1);
    {
        std::unique_lock lock(gate);
        ASSERT_TRUE(opened.wait_for(lock, 5s, [&] { return held; }));
    }
    const std::size_t threads = ThreadCount();
    for (int flap = 0; flap < 1000; ++flap) {
        presence.Start(0);
        presence.Start(1);
    }
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(presence.Waiting(), 2u);
    EXPECT_EQ(presence.LastPresence(), 0u) << "the first arrival is still being followed";
    {
        std::lock_guard lock(gate);
        release = true;
    }
    opened.notify_all();
    for (int i = 0; i < 500 && Changes().size() < 3; ++i)
        std::this_thread::sleep_for(10ms);
    presence.Stop();
    EXPECT_EQ(Changes(), (std::vector<std::uint32_t>{1, 0, 1}));
    EXPECT_EQ(presence.LastPresence(), 1u);
}

TEST_F(KeyboardPresenceTest, ValuesThatComeWhileOneIsFollowedFoldIntoTheirLastState)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> later;
        std::vector<std::uint32_t> changes;  // after the first arrival's
    };
    const Case cases[] = {
        {"out and in again: removal and arrival", {0, 1}, {0, 1}},
        {"out: removal", {1, 0}, {0}},
        {"a second keyboard then one only", {2, 1}, {}},
        {"a second keyboard", {2}, {2}},
        {"out, in, second: removal and the newest count", {0, 1, 2}, {0, 2}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::atomic<bool> hold{true};
        std::atomic<bool> holding{false};
        std::vector<std::uint32_t> changes;
        std::mutex changesMutex;
        KeyboardPresence::Window window;
        window.ready = [] { return true; };
        window.changed = [&](std::uint32_t value) {
            std::lock_guard lock(changesMutex);
            changes.push_back(value);
        };
        window.arrived = [&] {
            holding = true;
            while (hold)
                std::this_thread::sleep_for(1ms);
        };
        std::atomic<bool> shownOnce{true};
        KeyboardPresence presence(window, shownOnce);
        presence.Start(1);
        while (!holding)
            std::this_thread::sleep_for(1ms);
        for (std::uint32_t value : item.later)
            presence.Start(value);
        hold = false;
        std::vector<std::uint32_t> expected{1};
        expected.insert(expected.end(), item.changes.begin(), item.changes.end());
        const auto followed = [&] {
            std::lock_guard lock(changesMutex);
            return changes.size() >= expected.size() && presence.Waiting() == 0;
        };
        for (int i = 0; i < 500 && !followed(); ++i)
            std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(20ms);  // nothing more comes
        presence.Stop();
        std::lock_guard lock(changesMutex);
        EXPECT_EQ(changes, expected);
    }
}

// Quitting while the worker waits in a window call that cannot run (the window's thread is the
// one quitting): once the window stops taking calls, the call returns and Stop does not wait on.
TEST_F(KeyboardPresenceTest, StopReturnsWhileTheWorkerWaitsForTheWindow)
{
    std::atomic<bool> windowClosed{false};
    auto window = Window();
    window.arrived = [&] {
        while (!windowClosed)  // a call queued to a window thread that is busy quitting
            std::this_thread::sleep_for(1ms);
    };
    KeyboardPresence presence(window, shownOnce_);
    presence.Start(1);
    std::this_thread::sleep_for(20ms);
    std::thread quitting([&] {
        std::this_thread::sleep_for(50ms);
        windowClosed = true;
    });
    presence.Stop();
    quitting.join();
    presence.Start(0);
    EXPECT_EQ(presence.Waiting(), 0u) << "nothing is queued once stopped";
}

}  // namespace
}  // namespace tavrin::profiles
