// The window after the session comes back (from sleep, or unlocked): the keyboard, changed
// meanwhile by another program, is read again, and changes not applied yet are kept.
#include "main_window_fixture.h"

#include "profiles/working_copy_edits.h"
#include "support/fake_logind.h"

namespace tavrin::app {
namespace {

// Adds a fake logind bus to the window fixture; its connection goes into logindBus_, which
// OpenWindow hands to the window, so it must be set before Open.
class MainWindowSession : public MainWindowInProcess {
protected:
    void SetUp() override
    {
        MainWindowInProcess::SetUp();
        // A bus that cannot start skips the test rather than failing it.
        if (const std::string failure = bus_.Start(); !failure.empty())
            GTEST_SKIP() << failure;
        logindBus_ = bus_.Connect("program");
        ASSERT_TRUE(logindBus_->isConnected());
    }

    // The window over the keyboard, following the fake logind's session, with profile 1 active.
    CTavrinDlg& Open()
    {
        CTavrinDlg& window = OpenWithKeyboard();
        EXPECT_TRUE(PumpUntil([&] { return !window.Session()->SessionPath().isEmpty(); }));
        EXPECT_TRUE(testing::FakeLogindBus::RoundTrip(*logindBus_)) << "logind's signals may not reach it yet";
        EXPECT_TRUE(PumpUntil([&] { return window.Skin()->Buttons().profiles[0]->Checked(); }));
        return window;
    }
    // Another program makes profile 3 active, which the keyboard does not announce.
    void SwitchBehindTheWindow(CTavrinDlg& window)
    {
        // Starts at -1 so that a command whose exit code is never filled in fails the assertion
        // below.
        int exitCode = -1;
        // The command-line tool talks to the same emulator socket, so the keyboard changes without
        // the window being told; 2>&1 puts the tool's errors into the failure message.
        const std::string said = testing::RunCommand("TOLVEX_EMULATOR='" + emulator_.SocketPath() + "' '"
                + testing::BinaryFolder() + "/tavrinctl' profile 3 2>&1",
            &exitCode);
        ASSERT_EQ(exitCode, 0) << said;
        ASSERT_TRUE(bus_.WaitForMarker(*logindBus_));
        // Up to 20 rounds of 10 ms give any stray notice of the switch time to arrive before the
        // check below.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // profiles[0] still checked means the window shows the first profile, not the third one
        // the tool chose.
        ASSERT_TRUE(window.Skin()->Buttons().profiles[0]->Checked()) << "the window heard of it already";
    }

    testing::FakeLogindBus bus_;
};

TEST_F(MainWindowSession, AfterSleepTheKeyboardIsReadAgain)
{
    CTavrinDlg& window = Open();
    SwitchBehindTheWindow(window);
    // A sleep followed by a wake, in that order, as logind would announce them.
    ASSERT_TRUE(bus_.EmitSleep(true));
    ASSERT_TRUE(bus_.EmitSleep(false));
    const auto& profiles = window.Skin()->Buttons().profiles;
    // The buttons count from 0, so profiles[2] is the tool's profile 3 and Active() reads 2.
    EXPECT_TRUE(PumpUntil([&] { return profiles[2]->Checked() && !profiles[0]->Checked(); }));
    EXPECT_EQ(window.Keyboard()->Active().Value(), 2);
}

TEST_F(MainWindowSession, AnUnlockReadsTheKeyboardAgainButKeepsChangesNotApplied)
{
    CTavrinDlg& window = Open();
    const std::size_t keyA = 0x1E;
    profiles::StoreAssignment(app_.Working(), 0, keyA, model::KIND_KEY, 0, 0x030, std::nullopt);
    // Marks the edit as unapplied, so the unlock below must reread the keyboard without discarding
    // it.
    window.SetSettingsModified(true);
    SwitchBehindTheWindow(window);
    // LockedHint true suspends the window's session; false resumes it and triggers the reread.
    ASSERT_TRUE(bus_.EmitSessionProperties({{QStringLiteral("LockedHint"), true}}));
    EXPECT_TRUE(PumpUntil([&] { return window.Session()->Suspended(); }));
    ASSERT_TRUE(bus_.EmitSessionProperties({{QStringLiteral("LockedHint"), false}}));
    const auto& profiles = window.Skin()->Buttons().profiles;
    EXPECT_TRUE(PumpUntil([&] { return profiles[2]->Checked() && !profiles[0]->Checked(); }));
    EXPECT_FALSE(window.Session()->Suspended());
    EXPECT_TRUE(window.SettingsModified());
    EXPECT_EQ(window.Lighting()->Profile(), 2) << "the lighting edited is the running profile's";
    std::lock_guard lock(app_.Working().lock);
    EXPECT_EQ(app_.Working().Record(0, keyA).kind, model::KIND_KEY) << "the edit is kept";
}

TEST_F(MainWindowSession, TheGKeysDoNothingWhileTheSessionIsLocked)
{
    CTavrinDlg& window = Open();
    profiles::StoreAssignment(app_.Working(), 0, model::GRecord(0, 0), model::KIND_KEY, 0, 0x01E, std::nullopt);
    window.SetSettingsModified(true);
    window.Apply();
    const auto press = [&] {
        emulator_.Control("gkey 1");
        // The press goes through the library's callback thread first, so the performer may still
        // look idle right after Control.
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(PumpUntil([&] { return window.GKeys()->Performer().Idle(); }));
    };
    ASSERT_TRUE(bus_.EmitSessionProperties({{QStringLiteral("LockedHint"), true}}));
    ASSERT_TRUE(PumpUntil([&] { return window.Session()->Suspended(); }));
    press();
    EXPECT_TRUE(gKeyInput_->Sent().empty()) << "nothing is typed into a locked screen";
    ASSERT_TRUE(bus_.EmitSessionProperties({{QStringLiteral("LockedHint"), false}}));
    ASSERT_TRUE(PumpUntil([&] { return !window.Session()->Suspended(); }));
    WaitForKeyboardWork();
    press();
    // Two steps: one press and one release of A, and nothing left over from the locked press.
    EXPECT_EQ(gKeyInput_->Sent().size(), 2u) << "A pressed and released once unlocked";
}

}  // namespace
}  // namespace tavrin::app
