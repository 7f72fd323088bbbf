// The G keys through the whole program: the emulator presses them as the keyboard would, the
// window performs the applied profile's records through the (recording) virtual input device, keeps
// them across a replug (the keyboard does not store them), says what went wrong, and tells the user
// once that the program, not the keyboard, keeps them.
#include "app/main_window_fixture.h"
#include "model/key_table.h"
#include "profiles/working_copy_edits.h"

namespace tavrin::app {
namespace {

using Type = model::InputStep::Type;
using Steps = std::vector<model::InputStep>;

class MainWindowGKeys : public MainWindowInProcess {
protected:
    // Presses G key `g` (1-9) on the keyboard and waits until the window's performer is done.
    void Press(int g)
    {
        emulator_.Control("gkey " + std::to_string(g));
        // The code goes through the library's callback thread; what it makes of it, the performer.
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(PumpUntil([&] { return window_->GKeys()->Performer().Idle(); }));
        QCoreApplication::processEvents();
    }
    void Assign(int g, int bank, std::uint16_t kind, std::uint32_t value, std::optional<std::u16string> text = {})
    {
        profiles::StoreAssignment(app_.Working(), 0, model::GRecord(g, bank), kind, 0, value, std::move(text));
        window_->SetSettingsModified(true);
    }
    static Steps Tap(std::uint32_t key) { return {{Type::Press, key}, {Type::Release, key}}; }
};

TEST_F(MainWindowGKeys, TheAppliedRecordIsPerformedAndKeptAcrossAReplug)
{
    CTavrinDlg& window = OpenWithKeyboard();
    Assign(0, 0, model::KIND_KEY, 0x01E);  // G1: A
    Press(1);
    EXPECT_TRUE(gKeyInput_->Sent().empty()) << "an edit not applied does nothing yet";

    window.Apply();
    ASSERT_FALSE(window.SettingsModified());
    EXPECT_EQ(messages_.notified, std::vector<std::string>{app_.Texts().Text("IDS_GKEY_APPLIED_NOTICE")})
        << "told once that the program keeps them";
    Press(1);
    EXPECT_EQ(gKeyInput_->Sent(), Tap(30));
    Press(2);
    EXPECT_EQ(gKeyInput_->Sent(), Tap(30)) << "G2 has no assignment";

    // The keyboard knows nothing of G1: after a replug the working file's record still acts.
    emulator_.Control("unplug");
    ASSERT_TRUE(PumpUntil([&] { return !Present(); }));
    emulator_.Control("plug");
    ASSERT_TRUE(PumpUntil([&] { return Present() && window.Tray()->Icon() == model::kConnectedIcon; }));
    WaitForKeyboardWork();
    Press(1);
    EXPECT_EQ(
        gKeyInput_->Sent(), (Steps{{Type::Press, 30}, {Type::Release, 30}, {Type::Press, 30}, {Type::Release, 30}}));
    EXPECT_EQ(app_.Working().Record(0, model::GRecord(0, 0)).kind, model::KIND_KEY) << "the window shows it too";

    // The second bank's G1 is another record, unassigned.
    emulator_.Control("bank");
    Press(1);
    EXPECT_EQ(gKeyInput_->Sent().size(), 4u);
    window.Apply();  // nothing changed: no second notice
    EXPECT_EQ(messages_.notified.size(), 1u);
}

TEST_F(MainWindowGKeys, AProgramThatDoesNotStartIsToldAndAKeyInAnotherProfileWaits)
{
    CTavrinDlg& window = OpenWithKeyboard();
    Assign(2, 0, model::KIND_PROGRAM, 0, u"\"/opt/My Game/run\" --fast");
    profiles::StoreAssignment(app_.Working(), 1, model::GRecord(3, 0), model::KIND_MEDIA, 0, 7, std::nullopt);
    window.Apply();
    messages_.notified.clear();

    launchWorks_ = false;
    Press(3);
    {
        std::lock_guard lock(launchedMutex_);
        ASSERT_EQ(launched_.size(), 1u);
        EXPECT_EQ(launched_[0], (std::vector<std::string>{"/opt/My Game/run", "--fast"}));
    }
    ASSERT_TRUE(PumpUntil([&] { return !messages_.notified.empty(); }));
    EXPECT_EQ(messages_.notified[0], "G3: " + app_.Texts().Text("IDS_GKEY_NOT_STARTED") + " \"/opt/My Game/run\"");

    Press(4);  // profile 2's record: profile 1 runs
    EXPECT_TRUE(gKeyInput_->Sent().empty());
    emulator_.Control("profile 1");  // the second profile: the emulator counts from 0
    ASSERT_TRUE(PumpUntil([&] { return window.Keyboard()->Active().Value() == 1; }));
    Press(4);
    EXPECT_EQ(gKeyInput_->Sent(), Tap(113)) << "Mute, in the profile the keyboard switched to";
}

}  // namespace
}  // namespace tavrin::app
