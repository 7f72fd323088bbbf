// What a start of the program does before its window exists: the command line ("/Start",
// "/Kill"), the single-instance lock with the channel through which later starts reach this one,
// the session's key events, and the watches of the stop signals and the system clock that the
// window follows.
#pragma once

#include <QStringList>
#include <optional>
#include <string>

#include "app/instance_channel.h"
#include "platform/clock_change_watch.h"
#include "platform/instance_lock.h"
#include "platform/named_events.h"

namespace tavrin::app {

// The session's key events: one named event per key, made for other programs of the session.
inline constexpr const char* kKeyEventPrefix = "Tavrin_Event_";
inline constexpr int kKeyEventCount = 208;

class StartUp {
public:
    StartUp();
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

    // Handles the command line and claims the single instance. False when this process is to end
    // here: "/Kill" reached a running instance, or a running one was asked to show itself, or no
    // channel could be opened while the lock was ours. `shownOnce` is set by "/Start".
    bool Claim(const QStringList& arguments, bool& shownOnce);
    // From now on, later starts are answered by `handler` (the window's message dispatch).
    void Answer(InstanceServer::Handler handler) { server_.SetHandler(std::move(handler)); }
    // The session's key events and the watches, once the single instance is ours.
    void Prepare();
    // Closes the channel, lets the lock go and removes the key events: the shutdown's second step.
    void Release();

    // Readable when SIGTERM or SIGINT came; -1 when they cannot be watched.
    int StopSignals() const { return stopSignals_; }
    platform::ClockChangeWatch& ClockWatch() { return clockWatch_; }

    // The user's private runtime folder; empty when there is none.
    const std::string& RuntimeFolder() const { return runtimeFolder_; }

private:
    bool ClaimSingleInstance();

    std::string runtimeFolder_;
    std::optional<platform::InstanceAddress> address_;
    platform::InstanceLock lock_;
    InstanceServer server_;
    platform::NamedEvents keyEvents_;
    int stopSignals_ = -1;
    platform::ClockChangeWatch clockWatch_;
};

}  // namespace tavrin::app
