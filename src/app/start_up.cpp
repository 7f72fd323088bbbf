/*
 * Runs the steps of a start that come before the window exists: Claim reads the arguments and
 * takes the single instance, Prepare then makes the key events and the stop-signal watch, and
 * Release undoes channel, lock and events at shutdown. The runtime folder and the instance address
 * are fixed in the constructor and shared by all three.
 */
#include "app/start_up.h"

#include <unistd.h>

#include <cstdio>

#include "app/tavrin_app.h"
#include "app/window_messages.h"
#include "platform/stop_signals.h"
#include "platform/user_folders.h"
#include "profiles/keyboard_changes.h"

namespace tavrin::app {

StartUp::StartUp()
    : runtimeFolder_(platform::RuntimeFolder())
    , address_(platform::InstanceAddressFor(runtimeFolder_, profiles::kInstanceMutexName))
{
}

bool StartUp::Claim(const QStringList& arguments, bool& shownOnce)
{
    shownOnce = false;
    // Index 0 is the program's own name. A "/Kill" that reaches no running instance is passed
    // over, and the start goes on as usual.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments[i];
        if (argument.compare("/Start", Qt::CaseInsensitive) == 0) {
            shownOnce = true;
        } else if (argument.compare("/Kill", Qt::CaseInsensitive) == 0) {
            if (address_ && SendInstanceMessage(address_->socketPath, {MSG_KILL, MSG_KILL_CHECK, 0})) {
                Trace("sent MSG_KILL");
                return false;
            }
        }
    }
    return ClaimSingleInstance();
}

bool StartUp::ClaimSingleInstance()
{
    if (!address_) {
        // A folder that others can enter would let them answer for us, or hold our lock.
        std::fprintf(stderr,
            "tavrin: no private runtime folder (XDG_RUNTIME_DIR unset or not this user's alone, and "
            "/tmp/tavrin-%u taken): running without the single-instance check\n",
            static_cast<unsigned>(::getuid()));
        return true;
    }
    if (lock_.TryAcquire(address_->lockPath)) {
        if (server_.Listen(address_->socketPath))
            return true;
        // A lock without a server would let the next start run beside us: neither is kept.
        lock_.Release();
        std::fprintf(stderr, "tavrin: cannot listen on %s (%s): not started, so that no second instance runs\n",
            address_->socketPath.c_str(), server_.ErrorString().c_str());
        return false;
    }
    // Another process holds the lock, so it is asked to show itself, and this process ends once
    // the message is delivered.
    if (SendInstanceMessage(address_->socketPath, {MSG_OPEN, MSG_OPEN_CHECK, 0})) {
        Trace("sent MSG_OPEN");
        return false;
    }
    // Held, but nobody answers: start anyway and leave the lock alone.
    return true;
}

void StartUp::Prepare()
{
    const int events = keyEvents_.Create(platform::SessionEventPrefix(kKeyEventPrefix, runtimeFolder_), kKeyEventCount);
    // Fewer events than asked for are reported, but the start still goes on.
    if (events < kKeyEventCount)
        std::fprintf(stderr, "tavrin: only %d of the %d key events could be made (names held by another user?)\n",
            events, kKeyEventCount);
    stopSignals_ = platform::WatchStopSignals();
}

void StartUp::Release()
{
    // The channel closes before the lock goes, the reverse of ClaimSingleInstance, which takes the
    // lock before it listens.
    server_.Close();
    lock_.Release();
    keyEvents_.Close();
}

}  // namespace tavrin::app
