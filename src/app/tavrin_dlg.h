// The main window: the program's only top-level window and the owner of its event loop. A skinned
// dialog over the keyboard context that follows the keyboard as it comes and goes, answers the
// private messages, timers and commands, and lives in the tray while hidden. Its decisions are the
// core's MainWindowState; the window renders it and forwards input. Start-up's machine-wide duties
// (command line, single instance, background program, key events, the stop-signal and clock
// watches) happen before it, in start_up. The commands are in tavrin_dlg_commands.cpp, what the
// keyboard reports in tavrin_dlg_keyboard.cpp, tavrinctl's notices in tavrin_dlg_notices.cpp.
#pragma once

#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/busy_run.h"
#include "app/focus_following.h"
#include "app/key_editor.h"
#include "app/key_tester_panel.h"
#include "app/lighting_panel.h"
#include "app/profile_dialog.h"
#include "app/qt_translations.h"
#include "app/queued_lighting_traffic.h"
#include "app/session_events.h"
#include "lighting/lighting_editor.h"
#include "model/tray_icon_state.h"
#include "profiles/g_key_notices.h"
#include "profiles/g_keys.h"
#include "profiles/keyboard_context.h"
#include "profiles/keyboard_worker.h"
#include "profiles/main_window_state.h"
#include "profiles/profile_manager.h"
#include "ui/base_dialog.h"
#include "ui/main_window_skin.h"
#include "ui/message_box_messages.h"
#include "ui/tray_icon.h"
#include "ui/window_thread.h"
#include "ui/window_thread_messages.h"

class QSocketNotifier;

namespace tavrin::app {

class CTavrinApp;

// The window's menu.
inline constexpr int kCommandRestore = 32776;
inline constexpr int kCommandBackup = 32777;
inline constexpr int kCommandKeyTester = 32778;
inline constexpr int kCommandRules = 32779;

// What the window is given: start-up's findings, and the seams a test may fill in.
struct WindowOptions {
    bool shownOnce = false;     // "/Start", or set later when no keyboard is there at start-up
    std::string runtimeFolder;  // where the session's names come from
    // The questions and messages; message boxes over the window when none is given. Used on the
    // window's thread only.
    model::UserMessages* messages = nullptr;
    // The keyboard; the service library beside the program is bound at initialisation when none.
    std::unique_ptr<profiles::KeyboardContext> keyboard;
    // What start-up took (the instance channel and lock) is let go during the shutdown.
    std::function<void()> releaseStartUp;
    // Opens a help page or link; the desktop's handler when none is given. False when nothing
    // could open it.
    std::function<bool(const QUrl&)> openUrl;
    // Whether a plugged-in keyboard refuses this user, asked when the "no keyboard" message is
    // shown; the system's hidraw nodes when none is given.
    std::function<bool()> keyboardRefused;
    // Where logind's session and sleep signals come from; the system bus when none is given.
    std::optional<QDBusConnection> logindBus;
    // What start-up watches for the window: a descriptor readable when SIGTERM or SIGINT came, and
    // one readable when the system clock may have been set, with the check whether it was (which
    // takes the reading). None when not given.
    int stopSignals = -1;
    int clockChanges = -1;
    std::function<bool()> clockWasSet;
    // What the G keys act through; the system's (uinput, the session's keyboard layout, detached
    // programs) when none is given.
    std::function<profiles::GKeys::Parts()> gKeyParts;
    // The rules from the application in front to the profile; the user's settings folder's when
    // empty. Whether the desktop's window in front is followed (tests give it themselves).
    std::string focusRulesPath;
    bool followFocus = true;
    // Whether the desktop shows a tray the icon can live in; Qt's answer when none is given.
    std::function<bool()> trayHost;
    // Whether the key editor is laid inside the window rather than opened as a window of its own;
    // when not given, on desktops that keep the places of windows to themselves (Wayland).
    std::optional<bool> keyEditorInside;
};

class CTavrinDlg : public ui::CBaseDialog {
    Q_OBJECT
public:
    CTavrinDlg(CTavrinApp& app, WindowOptions options);
    ~CTavrinDlg() override;

    // Initialises the window and runs its loop until the shutdown sequence ends it. Returns the
    // exit code (0 also for a silent end of start-up).
    int RunModal();
    // The initialisation alone, for tests that pump events themselves: binds the library (unless a
    // keyboard context was given), follows the keyboard and queues MSG_INIT; the window lays itself
    // out when first shown. False when start-up must end silently.
    bool Initialise() { return OnInitDialog(); }

    // A private message, handled on the window's thread; always answers 0.
    std::uint32_t HandleMessage(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam);
    // Queues a private message to the window, from any thread.
    void PostMessageToSelf(std::uint32_t number, std::uint32_t wParam, std::uint32_t lParam = 0);
    // A command of a control, a menu or the tray, as a click gives it.
    void OnCommand(int command);

    // Exit, /Kill, SIGTERM: reads under way are abandoned, and the window closes down once what
    // runs on the keyboard has ended.
    void Quit();
    // Hides the window, releases what start-up took and ends the loop.
    void CloseDown();

    bool WindowReady() const { return windowReady_.load(); }
    bool ShownOnce() const { return shownOnce_.load(); }
    bool SettingsModified() const { return state_.Modified(); }
    // Marks the working copy edited: Apply goes on.
    void SetSettingsModified(bool modified);
    bool KeySelectMode() const { return state_.KeySelectMode(); }
    const profiles::MainWindowState& State() const { return state_; }

    // Lays the window out from its skin unless it is already; false when the skin's pictures are
    // missing (the program then ends). The window lays itself out when first shown and lets its
    // looks go again when hidden.
    bool EnsureLaidOut();
    // The window's controls while it is laid out; null before and after.
    ui::MainWindowSkin* Skin() const { return skin_.get(); }
    ui::CTrayIcon* Tray() const { return tray_.get(); }
    // The shutdown sequence has run.
    bool ClosedDown() const { return closed_; }
    profiles::KeyboardContext* Keyboard() const { return keyboard_.get(); }
    // The session's lock, console and sleep signals; none before initialisation.
    const SessionEvents* Session() const { return sessionEvents_; }
    // The G keys the program performs; none before initialisation.
    profiles::GKeys* GKeys() const { return gKeys_.get(); }
    const QMenu& ProfileMenu() const { return profileMenu_; }
    QMenu& WindowMenu() { return windowMenu_; }
    const BusyRun* Busy() const { return busy_.get(); }
    // Whether no keyboard work is queued or running (for tests, which wait for it).
    bool KeyboardIdle() const { return !keyboardWorker_ || keyboardWorker_->Idle(); }
    // The profile dialog while it is open.
    CTavrin_DlgProfile* ProfileDialog() const { return profileDialog_; }
    CTavrin_DlgComposite* KeyEditor() const { return keyEditor_; }
    // The lighting of the profile the keyboard runs, and its panel while the window is laid out.
    lighting::LightingEditor* Lighting() const { return lighting_.get(); }
    LightingPanel* LightingControls() const { return lightingPanel_.get(); }
    // The profile's following of the application in front; none before initialisation.
    FocusFollowing* FocusFollower() const { return focusFollowing_.get(); }
    // The key tester while it runs (started and ended from the window's menu); none otherwise.
    KeyTesterPanel* KeyTester() const { return keyTester_.get(); }
    // A key button, G button, Fn or the macro button: the key editor, or the colour-key toggle.
    void KeyButtonClicked(int controlId);

    // Apply: the working copy's edits to the working file and the keyboard's active profile.
    void Apply();

signals:
    // The keyboard went: every child window closes.
    void ChildWindowsClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool OnInitDialog();
    // Shows the window's state in freshly laid-out controls.
    void ShowState();
    // Hides the window; its looks are let go soon after.
    void HideWindow();
    // The user closed the window (Cancel, OK, Escape or the window manager's close): it hides,
    // and without a tray the user learns once where the program went, or it ends as they chose.
    void CloseWindow();
    void DecideWithoutTray();
    bool TrayHostPresent() const;
    bool KeyEditorInsideWindow() const;
    void ReleaseLooks();
    void ConnectControls();
    void OnOpen();
    void OnInit();
    void OnLanguage(int languageIndex);
    // What start-up watches: the stop signals end the program, a clock that was set is followed as
    // a session that came back.
    void FollowStartUpWatches();
    void FollowSessionEvents();
    QIcon IconOf(int icon) const;

    // Commands (tavrin_dlg_commands.cpp).
    void OnOk();
    void OnHelp();
    void OnLink();
    void OnMenu();
    void OnProfileDialog();
    void OpenKeyEditor(int controlId, int profile, std::size_t record);
    std::string ApplyProfileDialog(std::optional<int> active);
    void OnProfileButton(int profile);
    void OnDefault();
    void OnSwitchMode();
    void OnAbout();
    void OnRestore();
    void OnBackup();
    void ShowColourKeys();
    void BuildWindowMenu();
    void FillLanguageMenu(QMenu& menu);
    void ChooseLanguage(int languageIndex);

    // The keyboard (tavrin_dlg_keyboard.cpp).
    void StartFollowingKeyboard();
    void OnConsumerCode(std::uint16_t code);
    void OnKeyboardArrived();
    void OnKeyboardRemoved();
    void OnPresenceChanged(std::uint32_t presence);
    void OnDeviceRemoved();
    void OnGKeyBank();
    void OnTimer(int timer);
    void StartOneShot(int timer);
    // The keyboard's profiles into the working copy (edits dropped, Apply off), then which profile
    // runs and its whole lighting.
    void ReloadProfiles();
    void ReloadFromKeyboard();
    // Follows the profile the keyboard runs as last read or taken: its keys, its marked button, the
    // working-mode label and the profile menu. Its lighting is read again as `lighting` says, and
    // with the per-key colours whenever the profile changed.
    void ShowActiveProfile(std::optional<profiles::MainWindowState::LightingRead> lighting = std::nullopt);
    // A read of the active profile on some thread came back: followed when it found another profile.
    void FollowActiveProfileRead();
    void RefreshKeyButtons();
    void BuildProfileMenu();
    void SetTrayState(bool playing, int icon);
    // The keyboard may have changed behind the window: it came, asked for a full reload, or the
    // session came back. Unapplied edits are kept, or the user is asked first.
    void FollowKeyboardReturn(profiles::KeyboardReturn event);
    // Reads again what `reads` names (tavrin_dlg_notices.cpp).
    void FollowReads(const profiles::KeyboardChangeReads& reads);
    // The keyboard refused profile `profile` with `device`, for the user.
    std::string ProfileNotTakenText(int profile, int device);
    // Edits wait: the main window's, or the profile dialog's list.
    bool EditsPending() const;
    // Reads the keyboard's lighting again (with the per-key colours: at a profile switch or an
    // arrival) and redraws the panel.
    void ReloadLighting(bool withKeyColours, bool rebuildMarks = false);
    profiles::ProfileWindows SwitchWindows();
    // Runs `call` now, or once a running Apply has finished when one runs.
    void WhenIdle(std::function<void()> call);
    // Keyboard work with the busy animation; what waited for it runs afterwards.
    void RunBusy(const std::function<void()>& work);
    // What the keyboard's download had to say (its macros do not fit, or not with their names).
    // The download's messages, and the failure's description when it failed, in one message.
    void ShowDownloadMessages(const profiles::DownloadResult& download, const std::string& failure = {});
    // Which profile the keyboard runs, read on the keyboard worker while the window waits.
    int ReadActiveProfile();
    // Runs what is queued for the keyboard and stops its worker; before the keyboard stops.
    void StopKeyboardWorker();

    // Opens the help page or the link (a local file or an address) with the desktop's program.
    void Open(const std::string& where, bool localFile);

    // The key tester (tavrin_dlg_key_tester.cpp). While it runs it takes every key the window
    // receives, and the G keys while the window has the focus.
    void ToggleKeyTester();
    void StartKeyTester();
    void EndKeyTester();
    void FollowTesterFocus();
    bool TakeTesterKey(QObject* watched, QEvent* event);
    void OnTesterGKey(device::GKeyPress press);
    void TraceTester();

    // The profile follows the application in front (tavrin_dlg_focus.cpp).
    void StartFocusFollowing();
    // The profile rules dialog, modal over the window.
    void OnRulesDialog();
    void OnFocusSwitchBlocked(profiles::FollowReason reason, int profile);
    void RetryFocusFollowing();
    void ShowTrayTip();

    // The G keys, performed by the program (tavrin_dlg_gkeys.cpp).
    void StartGKeys();
    void OnGKeyTrouble(const profiles::GKeyTrouble& trouble);
    // After an Apply or a restore the keyboard took: that the program keeps the G keys, once.
    void TellGKeysKept();

    // tavrinctl's notice that it changed the keyboard (tavrin_dlg_notices.cpp).
    void OnKeyboardChangedNotice(std::uint32_t changes);
    void FollowKeyboardChanges(std::uint32_t changes);

    CTavrinApp& app_;
    WindowOptions options_;
    profiles::MainWindowState state_;
    std::string documents_;  // the user's documents folder, read once at initialisation
    bool closed_ = false;
    bool startUpPagesReleased_ = false;  // the pages start-up touched were given back once
    std::atomic<bool> windowReady_{false};
    std::atomic<bool> shownOnce_{false};

    ui::MessageBoxMessages boxes_{this};
    model::UserMessages& messages_;  // on the window's thread
    ui::WindowThread windowThread_{*this};
    ui::WindowThreadMessages threadMessages_{messages_, windowThread_};  // from any thread
    std::unique_ptr<profiles::KeyboardContext> keyboard_;
    // Every keyboard exchange of the window, one at a time and never on the window's thread.
    std::unique_ptr<profiles::KeyboardWorker> keyboardWorker_;
    std::unique_ptr<QueuedLightingTraffic> lightingTraffic_;
    std::unique_ptr<profiles::ProfileManager> profiles_;
    std::unique_ptr<profiles::GKeys> gKeys_;
    std::unique_ptr<profiles::GKeyNotices> gKeyNotices_;  // on the window's thread
    std::unique_ptr<FocusFollowing> focusFollowing_;
    QtTranslations qtTranslations_;
    std::optional<std::pair<profiles::FollowReason, int>> lastFocusBlock_;
    SessionEvents* sessionEvents_ = nullptr;
    std::unique_ptr<ui::MainWindowSkin> skin_;
    std::unique_ptr<BusyRun> busy_ = std::make_unique<BusyRun>();
    std::unique_ptr<ui::CTrayIcon> tray_;
    model::TrayIconState trayState_;
    std::map<int, QTimer*> oneShots_;
    std::vector<std::function<void()>> afterBusy_;
    QPointer<CTavrin_DlgProfile> profileDialog_;
    QPointer<CTavrin_DlgComposite> keyEditor_;
    std::unique_ptr<lighting::LightingEditor> lighting_;
    std::unique_ptr<LightingPanel> lightingPanel_;
    std::unique_ptr<KeyTesterPanel> keyTester_;  // after the skin, whose buttons it draws on
    std::atomic<bool> testerTakesGKeys_{false};  // read on the library's thread
    struct {
        std::uint32_t changes = 0;  // what tavrinctl's notices said, not yet followed
        bool scheduled = false;     // a follow-up is queued or running
    } notices_;
    QMenu profileMenu_;
    QMenu windowMenu_;
    QEventLoop loop_;
};

}  // namespace tavrin::app
