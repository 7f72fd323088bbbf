// The tray icon: its life, its menu's labels, what a mouse event on it does, and which picture the
// keyboard's state chooses.
#include "ui/tray_icon.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model/tray_icon_state.h"
#include "skin_files.h"

namespace tavrin::ui {
namespace {

class TrayIconTest : public ::testing::Test {
protected:
    // Menu labels come from the section named when the tray is built; the fixture builds it with
    // "ENGINSH".
    void SetUp() override
    {
        testing::WriteText(folder_.File("language.ini"),
            "[LANGUAGE]\nlanguage=1\n[ENGINSH]\nMENU_11=Open\nMENU_22=About\nMENU_33=Exit\n");
    }
    // The icon loader records every icon number asked for, so asked_ staying empty proves no icon
    // was loaded.
    std::unique_ptr<CTrayIcon> Tray()
    {
        return std::make_unique<CTrayIcon>(
            [this](int icon) {
                asked_.push_back(icon);
                return QIcon();
            },
            folder_.File("language.ini"), "ENGINSH");
    }
    QStringList Labels(CTrayIcon& tray)
    {
        QStringList labels;
        for (QAction* action : tray.Menu().actions())
            labels << action->text();
        return labels;
    }

    testing::TemporaryFolder folder_;
    std::vector<int> asked_;
    // The owner handed to Create; a null owner makes Create fail.
    QObject owner_;
};

TEST_F(TrayIconTest, AnUncreatedIconDoesNothing)
{
    auto tray = Tray();
    // After a failed Create every call is a no-op: no icon loaded, no platform icon made.
    EXPECT_FALSE(tray->Create(nullptr, "tip", 128)) << "no owner";
    EXPECT_FALSE(tray->Create(&owner_, "tip", 128, 141)) << "another identifier";
    EXPECT_FALSE(tray->Created());
    tray->SetIcon(141);
    tray->SetTooltip("other");
    tray->Readd();
    tray->Remove();
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(tray->PlatformIcon(), nullptr);
}

TEST_F(TrayIconTest, TheMenuIsLabelledFromTheSkinFileAndThenRelabelled)
{
    auto tray = Tray();
    // A 200-character tooltip is cut to kTrayTooltipLimit characters.
    ASSERT_TRUE(tray->Create(&owner_, QString(200, 'x'), 128));
    EXPECT_EQ(tray->Tooltip().size(), kTrayTooltipLimit);
    EXPECT_EQ(Labels(*tray), (QStringList{"Open", "About", "Exit"}));
    EXPECT_EQ(tray->Menu().defaultAction(), tray->Menu().actions().front()) << "Open is the default";
    // The relabel callback runs on aboutToShow and finds actions by the command stored in their
    // data, not by position.
    tray->SetMenuRelabel([](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (action->data().toInt() == kCommandExit)
                action->setText("Quitter");
    });
    emit tray->Menu().aboutToShow();
    EXPECT_EQ(Labels(*tray), (QStringList{"Open", "About", "Quitter"}));
    tray->Remove();
    EXPECT_FALSE(tray->Created());
}

TEST_F(TrayIconTest, ADoubleClickOpensAndASingleClickDoesNothing)
{
    auto tray = Tray();
    ASSERT_TRUE(tray->Create(&owner_, "tip", 128));
    QSignalSpy commands(tray.get(), &CTrayIcon::Command);
    // A single click is handled (1) but emits nothing; another identifier is not handled (0); only
    // a double click emits kCommandOpen.
    EXPECT_EQ(tray->OnTrayNotification(kTrayIconIdentifier, TrayMouse::LeftClick), 1);
    EXPECT_EQ(tray->OnTrayNotification(kTrayIconIdentifier + 1, TrayMouse::LeftDoubleClick), 0);
    EXPECT_EQ(commands.count(), 0);
    tray->OnTrayNotification(kTrayIconIdentifier, TrayMouse::LeftDoubleClick);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.front().front().toInt(), kCommandOpen);
    tray->Menu().actions().back()->trigger();
    EXPECT_EQ(commands.back().front().toInt(), kCommandExit);
}

// XEmbed reports clicks as they are, while a status-notifier host's Trigger maps to a double click
// (open) and Context or MiddleClick to a right-button release.
TEST(TrayActivation, AStatusNotifierHostsActivationOpensAndItsMenuRequestShowsTheMenu)
{
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        TrayMouse xembed;
        TrayMouse statusNotifier;
    } cases[] = {
        {QSystemTrayIcon::Trigger, TrayMouse::LeftClick, TrayMouse::LeftDoubleClick},
        {QSystemTrayIcon::DoubleClick, TrayMouse::LeftDoubleClick, TrayMouse::LeftDoubleClick},
        {QSystemTrayIcon::Context, TrayMouse::Other, TrayMouse::RightButtonUp},
        {QSystemTrayIcon::MiddleClick, TrayMouse::Other, TrayMouse::RightButtonUp},
        {QSystemTrayIcon::Unknown, TrayMouse::Other, TrayMouse::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MouseOfActivation(c.reason, TrayHost::XEmbed), c.xembed) << c.reason;
        EXPECT_EQ(MouseOfActivation(c.reason, TrayHost::StatusNotifier), c.statusNotifier) << c.reason;
    }
}

// The host starts as XEmbed, where Trigger is a single click and does nothing; after SetHost the
// same signal opens.
TEST_F(TrayIconTest, ActivationOnAStatusNotifierHostOpensTheWindow)
{
    auto tray = Tray();
    ASSERT_TRUE(tray->Create(&owner_, "tip", 128));
    QSignalSpy commands(tray.get(), &CTrayIcon::Command);
    emit tray->PlatformIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(commands.count(), 0) << "a single click on XEmbed does nothing";
    tray->SetHost(TrayHost::StatusNotifier);
    emit tray->PlatformIcon()->activated(QSystemTrayIcon::Trigger);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.front().front().toInt(), kCommandOpen);
}

// SetTrayState returns the icon to show only when the shown icon changes, else nullopt. While
// playing, 142 is shown; when play stops the last choice returns, and icon 0 keeps that choice:
// 141 chosen, play on gives 142, play off gives 141.
TEST(TrayIconState, ThePlaySymbolComesAndGoesBackToTheLastChoice)
{
    using model::TrayIconState;
    const struct {
        bool playing;
        int icon;
        std::optional<int> shown;
    } steps[] = {
        {false, 0, std::nullopt},                            // play off before any keyboard: 128, shown already
        {true, 0, 142}, {false, 0, 128}, {false, 141, 141},  // the keyboard came
        {false, 141, std::nullopt},                          // asked twice: the tray is not touched
        {true, 0, 142}, {true, 0, std::nullopt}, {false, 0, 141}, {false, 128, 128},  // the keyboard went
    };
    TrayIconState state;
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(state.SetTrayState(s.playing, s.icon), s.shown);
    }
}

}  // namespace
}  // namespace tavrin::ui
