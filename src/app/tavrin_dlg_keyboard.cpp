// The main window following the keyboard: its arrival and removal, the codes it sends on its own,
// the G-key bank, and switching and reloading its profiles.
#include <future>

#include "app/about_dialog.h"
#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "app/window_messages.h"
#include "device/consumer_codes.h"
#include "device/device_identity.h"
#include "model/key_table.h"
#include "profiles/key_button_looks.h"
#include "profiles/profile_menu.h"
#include "profiles/working_copy_edits.h"
#include "ui/color_static.h"
#include "ui/png_button.h"

namespace tavrin::app {

void CTavrinDlg::StartFollowingKeyboard()
{
    // The reads, the keyboard count and the presence workers.
    keyboard_->RegisterDeviceReads([this](std::uint16_t code) { OnConsumerCode(code); });
    const int count = keyboard_->KeyboardCount();
    keyboard_->StartPresence(
        profiles::KeyboardPresence::Window{[this] { return WindowReady(); }, [this] { OnKeyboardArrived(); },
            [this] { OnKeyboardRemoved(); }, [this](std::uint32_t presence) { OnPresenceChanged(presence); },
            [this] { PostMessageToSelf(MSG_OPEN, MSG_OPEN_CHECK); }},
        shownOnce_);
    if (count <= 0) {
        shownOnce_ = true;
        // Without a tray, a start of the user's own that showed nothing would leave an invisible
        // program: it says that no keyboard is there instead.
        if (!options_.shownOnce && !TrayHostPresent())
            PostMessageToSelf(MSG_OPEN, MSG_OPEN_CHECK);
    }
}

// On a presence worker.
void CTavrinDlg::OnKeyboardArrived()
{
    Trace("keyboard arrived");
    profiles::ArrivalState arrival;
    // In turn with the window's other keyboard traffic.
    std::promise<void> read;
    const auto readArrival = [&] {
        arrival = keyboard_->ReadArrival();
        read.set_value();
    };
    if (keyboardWorker_->Post(readArrival))
        read.get_future().wait();
    else
        readArrival();  // closing down: the worker takes nothing more
    // Posted, not waited for: the presence worker never waits on a person, so that a removal and
    // quitting are followed while a message or a question is open. The message is a notification
    // that the keyboard's removal closes (the texts belong to the window's thread: it is made there);
    // with edits waiting the reload asks the user first.
    const bool defaultMapTaken = arrival.DefaultMapTaken();
    windowThread_.Post([this, defaultMapTaken] {
        if (!defaultMapTaken) {
            Trace("default key layout not read");
            messages_.Notify(app_.Texts().Text("IDS_MIAN_DEFAULT_PROMPT"));
        }
        HandleMessage(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK, 0);
    });
}

// On a presence worker.
void CTavrinDlg::OnKeyboardRemoved()
{
    Trace("keyboard removed");
    keyboard_->Active().SetUnknown();
    windowThread_.Call([this] {
        messages_.CloseNotification();  // it spoke of the keyboard that went
        HandleMessage(MSG_DEVICE_REMOVED, 0, 0);
        HideWindow();
    });
}

// On a presence worker, once the window is ready.
void CTavrinDlg::OnPresenceChanged(std::uint32_t presence)
{
    Trace(presence != 0 ? "keyboard present" : "keyboard absent");
    windowThread_.Call([this, presence] {
        SetTrayState(false, presence != 0 ? model::kConnectedIcon : model::kProgramIcon);
        BuildProfileMenu();
    });
}

// On the library's callback thread: nothing here waits for the window or touches its state.
void CTavrinDlg::OnConsumerCode(std::uint16_t code)
{
    switch (device::KeyboardEventOfCode(code)) {
    case device::KeyboardEvent::GKeyBank:
        keyboard_->Session().SwitchGKeyBank();
        PostMessageToSelf(MSG_GKEY_BANK, MSG_GKEY_BANK_CHECK);
        break;
    case device::KeyboardEvent::LightingChanged:
        windowThread_.Post([this] { StartOneShot(kTimerLightingReload); });
        break;
    case device::KeyboardEvent::ProfileChanged:
        windowThread_.Post([this] { StartOneShot(kTimerProfileChanged); });
        break;
    case device::KeyboardEvent::ReloadWanted:
        windowThread_.Post([this] { StartOneShot(kTimerFullReload); });
        break;
    case device::KeyboardEvent::PlayOn:
    case device::KeyboardEvent::PlayOff: {
        // Queued calls run in the order the codes came, so the last one's picture stays.
        const bool playing = device::KeyboardEventOfCode(code) == device::KeyboardEvent::PlayOn;
        windowThread_.Post([this, playing] { SetTrayState(playing, 0); });
        break;
    }
    case device::KeyboardEvent::GKey:  // the keyboard keeps no place for a G key's record: ours to do
        if (testerTakesGKeys_) {
            // Shown by the key tester instead: what it would do could press keys into the sweep.
            if (const std::optional<device::GKeyPress> press = device::GKeyPressOfCode(code))
                windowThread_.Post([this, press = *press] { OnTesterGKey(press); });
            break;
        }
        if (gKeys_)
            gKeys_->OnCode(code);
        break;
    case device::KeyboardEvent::None:
        break;
    }
}

void CTavrinDlg::StartOneShot(int timer)
{
    QTimer*& shot = oneShots_[timer];
    if (!shot) {
        shot = new QTimer(this);
        shot->setSingleShot(true);
        connect(shot, &QTimer::timeout, this, [this, timer] { OnTimer(timer); });
    }
    shot->start(0);
}

void CTavrinDlg::OnTimer(int timer)
{
    if (QTimer* shot = oneShots_[timer])
        shot->stop();
    switch (timer) {
    case kTimerLightingReload:
        WhenIdle([this] { ReloadLighting(false); });
        break;
    case kTimerProfileChanged:
        WhenIdle([this] {
            ReadActiveProfile();
            ShowActiveProfile(profiles::MainWindowState::LightingRead{true, false});
        });
        break;
    case kTimerFullReload:
        PostMessageToSelf(MSG_PROFILE_RELOAD, MSG_PROFILE_RELOAD_CHECK);
        break;
    default:
        break;
    }
}

void CTavrinDlg::ReloadProfiles()
{
    Trace("MSG_PROFILE_RELOAD");
    ReloadFromKeyboard();
    if (closed_)
        return;  // quit while it read
    ReadActiveProfile();
    ShowActiveProfile(profiles::MainWindowState::LightingRead{true, true});
    Trace("profiles reloaded");
}

void CTavrinDlg::FollowActiveProfileRead()
{
    if (keyboard_->Active().Value() != state_.Active())
        ShowActiveProfile();
}

void CTavrinDlg::ShowActiveProfile(std::optional<profiles::MainWindowState::LightingRead> lighting)
{
    if (state_.SetActive(keyboard_->Active().Value())) {
        if (focusFollowing_)
            focusFollowing_->OnKeyboardProfile(state_.Active());
        // From now on the lighting edited is the running profile's, even before its read comes; in
        // the default mode there is none, and the panel closes.
        lighting_->SetProfile(state_.Active());
        if (!lighting)
            lighting = profiles::MainWindowState::LightingRead{true, false};
    }
    if (skin_) {
        const std::optional<int> marked = state_.MarkedProfileButton();
        for (int i = 0; i < profiles::kUserProfileCount; ++i)
            skin_->Buttons().profiles[static_cast<std::size_t>(i)]->SetChecked(marked == i);
        skin_->Buttons().workingModeLabel->setVisible(state_.ShowsWorkingModeLabel());
    }
    RefreshKeyButtons();
    ShowColourKeys();
    BuildProfileMenu();
    if (lightingPanel_)
        lightingPanel_->Refresh();
    if (lighting)
        ReloadLighting(lighting->withKeyColours, lighting->rebuildMarks);
}

void CTavrinDlg::ReloadLighting(bool withKeyColours, bool rebuildMarks)
{
    // Only the panel shows the lighting: while the window is hidden in the tray the keyboard is not
    // read for it, and the window reads it whole when it is laid out.
    const std::optional<profiles::MainWindowState::LightingRead> read
        = state_.AskLightingRead({withKeyColours, rebuildMarks}, lightingPanel_ != nullptr);
    if (!read)
        return;
    withKeyColours = read->withKeyColours;
    rebuildMarks = read->rebuildMarks;
    // Read on the keyboard worker into a copy (a part that fails keeps what it held), taken on the
    // window's thread once read. A newer reload of the same kind waiting behind a slow keyboard
    // replaces this one.
    auto snapshot = std::make_shared<lighting::LightingSnapshot>(lighting_->Snapshot());
    const std::string key
        = std::string("lighting reload") + (withKeyColours ? " with colours" : "") + (rebuildMarks ? " and marks" : "");
    keyboardWorker_->Post(
        [this, snapshot, withKeyColours, rebuildMarks] {
            if (keyboard_->Commands().Link().ReadsAbandoned())
                return;  // quitting
            const lighting::LightingFailure failure
                = lighting::ReadLighting(keyboard_->Commands(), withKeyColours, *snapshot);
            const int profile = keyboard_->Active().Value();
            windowThread_.Post([this, snapshot, failure, profile, rebuildMarks] {
                lighting_->TakeSnapshot(std::move(*snapshot), profile);
                if (failure.Failed())
                    Trace(("lighting not read: " + failure.Describe()).c_str());
                else if (rebuildMarks)
                    lighting_->RebuildMarks();
                if (lightingPanel_)
                    lightingPanel_->Refresh();
            });
        },
        key);
}

int CTavrinDlg::ReadActiveProfile()
{
    int active = profiles::kUnknownProfile;
    RunBusy([&] { active = keyboard_->Active().ReadActiveProfile(); });
    return active;
}

void CTavrinDlg::OnDeviceRemoved()
{
    CAboutDlg::CloseOpen();
    emit ChildWindowsClosing();
}

void CTavrinDlg::OnGKeyBank()
{
    if (!skin_)
        return;
    skin_->Buttons().bankLock->SetChecked(keyboard_->Session().GKeyBank() != 0);
    RefreshKeyButtons();
    ShowColourKeys();
}

void CTavrinDlg::ReloadFromKeyboard()
{
    profiles::ReloadResult result;
    RunBusy([&] { result = profiles_->ReloadFromKeyboard(); });
    RefreshKeyButtons();
    SetSettingsModified(false);
    // Told without waiting for the user: it speaks of the keyboard as it was read, and goes with it
    // when it is unplugged (as it may have been, if that is why the read failed).
    if (!result.fromKeyboard && result.read.failedStep != profiles::KeyboardReadStep::ActiveProfile)
        messages_.Notify(
            profiles::DescribeKeyboardRead(result.read) + "; " + app_.Texts().Text(profiles::kReadFromWorkingFileText));
}

void CTavrinDlg::RefreshKeyButtons()
{
    if (!skin_ || keyTester_)
        return;  // the tester's looks stay until it ends
    const std::vector<model::ButtonLook> looks = profiles::KeyButtonLooks(
        app_.Working(), state_.ShownProfile(), keyboard_->Session().GKeyBank(), app_.Texts());
    for (const model::ButtonLook& look : looks)
        if (ui::CPngButton* button = skin_->Keyboard().ButtonWithId(look.controlId)) {
            button->SetChecked(look.assigned);
            button->SetTooltip(QString::fromStdString(look.tip), !look.tip.empty());
        }
}

void CTavrinDlg::ShowColourKeys()
{
    if (!skin_ || keyTester_)
        return;
    const int bank = keyboard_->Session().GKeyBank();
    const auto show = [&](ui::CPngButton* button, int id) {
        const bool flag = profiles::ColourKeyFlag(app_.Working(), state_.ShownProfile(), bank, id).value_or(false);
        button->SetAlternativePictures(
            state_.KeySelectMode(), flag ? 1 : 0, skin_->Pictures().colour0, skin_->Pictures().colour1);
    };
    for (std::size_t g = 0; g < skin_->Keyboard().gKeys.size(); ++g)
        show(skin_->Keyboard().gKeys[g], *model::GButtonId(static_cast<int>(g)));
    for (const auto& key : skin_->Keyboard().keys)
        show(key.button, key.controlId);
}

void CTavrinDlg::BuildProfileMenu()
{
    model::LanguageTexts& texts = app_.Texts();
    std::array<std::string, 3> names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = texts.Text(profiles::kProfileNameTexts[i]);
    const profiles::ProfileMenu menu = profiles::BuildProfileMenu(keyboard_->Active().Value(),
        texts.Text("IDS_DEFAULT_PROFILE_NAME"), names, texts.Text(profiles::kCurrentProfileTipText));
    profileMenu_.clear();
    for (const profiles::ProfileMenuEntry& entry : menu.entries) {
        if (entry.separator) {
            profileMenu_.addSeparator();
            continue;
        }
        QAction* action = profileMenu_.addAction(QString::fromStdString(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.checked);
    }
    if (skin_) {
        skin_->Buttons().profileLabel->setToolTip(QString::fromStdString(menu.tooltip));
        skin_->Buttons().profileDialog->SetTooltip(QString::fromStdString(menu.tooltip), true);
    }
}

void CTavrinDlg::SetTrayState(bool playing, int icon)
{
    if (const std::optional<int> shown = trayState_.SetTrayState(playing, icon); shown && tray_) {
        tray_->SetIcon(*shown);
        Trace(*shown == model::kPlayingIcon       ? "tray icon 142"
                : *shown == model::kConnectedIcon ? "tray icon 141"
                                                  : "tray icon 128");
    }
}

profiles::ProfileWindows CTavrinDlg::SwitchWindows()
{
    profiles::ProfileWindows windows;
    windows.editorOpen = [] { return CTavrin_DlgComposite::OpenCount() > 0; };
    windows.unappliedChanges = [this] { return EditsPending(); };
    windows.apply = [this] { Apply(); };
    // What the working file holds and the keyboard does not (an Apply that failed) still waits.
    windows.dropUnapplied = [this] { SetSettingsModified(keyboard_->Download().KeyMapsWaiting(app_.Working())); };
    windows.onKeyboard = [this](const std::function<void()>& work) { RunBusy(work); };
    windows.profileChosen = [this](int profile) {
        if (profileDialog_)
            profileDialog_->ProfileChosen(profile);
    };
    return windows;
}

void CTavrinDlg::OnProfileButton(int profile)
{
    // The button of the profile that is active already does nothing.
    if (ReadActiveProfile() == profile)
        return;
    const profiles::SwitchResult result = profiles_->SwitchProfile(profile, SwitchWindows());
    if (result.outcome == profiles::SwitchOutcome::NotTaken)
        messages_.ShowMessage(ProfileNotTakenText(profile, result.device));
    // A switch the keyboard took changed the profile: its lighting is read with it.
    ShowActiveProfile();
}

std::string CTavrinDlg::ProfileNotTakenText(int profile, int device)
{
    const std::optional<std::string> text
        = model::FormatNumber(app_.Texts().Text(profiles::kProfileNotTakenText), static_cast<unsigned>(profile + 1));
    return text.value_or(app_.Texts().Text(profiles::kProfileNotTakenText)) + " (" + device::DeviceResultText(device)
        + ")";
}

bool CTavrinDlg::EditsPending() const
{
    return state_.Modified() || (profileDialog_ && profileDialog_->List().Modified());
}

void CTavrinDlg::FollowKeyboardReturn(profiles::KeyboardReturn event)
{
    // After sleep, an unlock or an arrival the keyboard may have changed meanwhile; edits not applied
    // yet are never thrown away unasked.
    // The keyboard that came is read even before its presence is recorded; a session that came back
    // reads only a keyboard that is there.
    const bool present = keyboard_->Presence() && keyboard_->Presence()->LastPresence() != 0;
    if (closed_ || (event == profiles::KeyboardReturn::SessionBack && !present))
        return;
    Trace(event == profiles::KeyboardReturn::SessionBack ? "reread after the session came back"
                                                         : "reread after the keyboard came");
    const bool pending = EditsPending();
    profiles::KeyboardChangeReads reads = profiles::ReadsAfterReturn(event, pending);
    if (reads.ask) {
        // Asked on the window's thread with nothing of the profile data or the keyboard held.
        const model::Answer answer = messages_.Ask(app_.Texts().Text("IDS_MAIN_UNAPPLIED_ON_RETURN_PROMPT"));
        reads = profiles::ReadsAfterReturn(event, pending, answer);
    }
    FollowReads(reads);
}

}  // namespace tavrin::app
