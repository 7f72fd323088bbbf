// The keyboard's profile follows the application in front through the whole window: a rule's
// profile is written to the keyboard and named in the tray's tip, edits waiting in another profile
// hold the switch back (told once) until they are applied, a switch on the keyboard holds until
// the focus changes, and the rules file is read again when it changes.
#include <fstream>

#include "app/main_window_fixture.h"
#include "profiles/working_copy_edits.h"

namespace tavrin::app {
namespace {

class MainWindowFocus : public MainWindowInProcess {
protected:
    void WriteRules(const std::string& text)
    {
        std::ofstream(home_.File("profile-rules.txt"), std::ios::trunc) << text;
    }
    void Focus(CTavrinDlg& window, const std::string& appId)
    {
        window.FocusFollower()->OnFocus({appId, "", ""});
        WaitForKeyboardWork();
    }
    // The profile the keyboard runs (0-2), read from its memory: the third byte of its settings.
    int KeyboardProfile()
    {
        const std::string dump = Dump();
        const std::size_t at = dump.find("\"settings\": \"");
        return at == std::string::npos ? -1 : std::stoi(dump.substr(at + 13 + 4, 2), nullptr, 16);
    }
};

TEST_F(MainWindowFocus, ARulesProfileIsWrittenAndNamedInTheTrayTip)
{
    WriteRules("app game = 2\notherwise = 1\n");
    CTavrinDlg& window = OpenWithKeyboard();
    Focus(window, "game");
    EXPECT_EQ(KeyboardProfile(), 1);
    ASSERT_TRUE(PumpUntil([&] { return window.State().Active() == 1; }));
    EXPECT_NE(window.Tray()->Tooltip().toStdString().find("app game = 2"), std::string::npos)
        << window.Tray()->Tooltip().toStdString();

    // A switch on the keyboard itself holds while the same application stays in front.
    emulator_.Control("profile 2");  // the keyboard's own number: the third profile
    ASSERT_TRUE(PumpUntil([&] { return window.State().Active() == 2; }));
    EXPECT_TRUE(window.FocusFollower()->Follower().KeyboardHolds());
    EXPECT_EQ(window.Tray()->Tooltip().toStdString().find("app game"), std::string::npos);
    Focus(window, "browser");  // perhaps within a burst of the first: followed when it settles
    EXPECT_TRUE(PumpUntil([&] { return KeyboardProfile() == 0; })) << "otherwise";

    // The file is read again when it changes.
    WriteRules("app browser = 3\n");
    ASSERT_TRUE(PumpUntil([&] { return KeyboardProfile() == 2; }));
    EXPECT_TRUE(messages_.notified.empty());
}

TEST_F(MainWindowFocus, EditsWaitingInAnotherProfileHoldTheSwitchUntilApplied)
{
    WriteRules("app game = 2\n");
    CTavrinDlg& window = OpenWithKeyboard();
    profiles::StoreAssignment(app_.Working(), 0, 0x1E, model::KIND_KEY, 0, 0x030, std::nullopt);
    window.SetSettingsModified(true);
    Focus(window, "game");
    Focus(window, "game");
    EXPECT_EQ(KeyboardProfile(), 0);
    ASSERT_EQ(messages_.notified.size(), 1u) << "told once";
    EXPECT_EQ(messages_.notified[0], model::FormatNumber(app_.Texts().Text("IDS_FOCUS_NOT_SWITCHED_EDITS"), 2).value());

    window.Apply();
    ASSERT_TRUE(PumpUntil([&] { return KeyboardProfile() == 1; })) << "followed once the edits went";
    {
        std::lock_guard lock(app_.Applied().lock);
        EXPECT_EQ(app_.Applied().Record(0, 0x1E).kind, model::KIND_KEY) << "the edits went to profile 1";
    }
}

}  // namespace
}  // namespace tavrin::app
