// The keyboard's profile follows the application in front. The rules file is read at the start and
// again whenever it changes; the window in front comes from the desktop (on Wayland a wlroots
// compositor's window list, or KWin's through a script of ours; X11's active window on the xcb
// platform); the core's FocusFollower decides, and this class carries its decisions out through
// the window that owns it.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "profiles/focus_follower.h"

class QSocketNotifier;

namespace tavrin::platform {
class WaylandFocus;
class X11Focus;
}  // namespace tavrin::platform

namespace tavrin::app {

class KWinFocus;

class FocusFollowing : public QObject {
    Q_OBJECT
public:
    struct Host {
        std::function<int()> keyboardProfile;  // as last read; anything but 0-2: the default mode
        std::function<profiles::FollowObstacles()> obstacles;
        // Makes the profile active on the keyboard, off the window's thread.
        std::function<void(int profile)> write;
        // Why the rule's profile was not written; told to the user.
        std::function<void(profiles::FollowReason reason, int profile)> blocked;
        std::function<void()> choiceChanged;  // the tray's tip names the rule
    };

    FocusFollowing(Host host, std::string rulesPath, QObject* parent);
    ~FocusFollowing() override;

    // Follows the window in front on the desktop the program runs on; false when it offers no way
    // to know it (the rules are still read, and checked with tavrinctl).
    bool Start();
    // An application came to the front, as a focus source reports it (tests give their own).
    void OnFocus(const profiles::FocusedApplication& application);
    // The keyboard's profile as the window last read it; a write of ours or a switch of its own.
    void OnKeyboardProfile(int profile);
    // Something that stood in the way is gone: the application in front is followed again.
    void Retry();
    void WriteFailed(int profile) { follower_.WriteFailed(profile); }

    const profiles::FocusFollower& Follower() const { return follower_; }
    // Whether the desktop tells which application is in front, and has not gone away.
    bool Following() const;
    // The applications with a window, as the desktop lists them, this program's own left out; each
    // application id once, by name.
    std::vector<profiles::FocusedApplication> RunningApplications();
    // The application last in front other than this program; none when there was none.
    const std::optional<profiles::FocusedApplication>& LastOtherApplication() const { return lastOther_; }
    // Reads the rules file now (it was written by the program itself).
    void Reload() { ReadRules(); }
    const std::string& RulesPath() const { return rulesPath_; }
    // The rule that chose the profile the keyboard runs, as its line says it; empty when none did.
    std::string ChosenRule() const;
    // What the last reading of the rules file found wrong, as "LINE: message".
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    static bool IsThisProgram(const profiles::FocusedApplication& application);
    bool StartKWin();
    void ReadRules();
    void Act(const profiles::FollowDecision& decision);
    void OnBurstDue();

    Host host_;
    std::string rulesPath_;
    std::string rulesText_;
    std::vector<std::string> problems_;
    std::optional<profiles::FocusedApplication> lastOther_;
    profiles::FocusFollower follower_;
    // Watches `descriptor`; `read` takes what came, false once the desktop's connection broke.
    void Follow(int descriptor, std::function<bool()> read);

    std::unique_ptr<platform::WaylandFocus> wayland_;
    std::unique_ptr<platform::X11Focus> x11_;
    std::unique_ptr<KWinFocus> kwin_;
    QSocketNotifier* events_ = nullptr;
    QFileSystemWatcher watcher_;
    QTimer burst_;
};

}  // namespace tavrin::app
