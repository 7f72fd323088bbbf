// Follows the keyboard coming and going. Presence values are queued to one worker thread, which
// follows them in the order they came. Values that come while the window follows an earlier one are
// folded: a removal among them and the newest value are kept, so that a keyboard that flaps costs one
// thread and at most two waiting values, and a replug is still followed as a removal and an arrival.
// No lock is held while the worker waits for the window.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrin::profiles {

class KeyboardPresence {
public:
    // What a worker needs of the main window; all are called on the worker's thread, in the order
    // listed, and may wait for the window's thread.
    struct Window {
        std::function<bool()> ready;                 // the window has finished starting up
        std::function<void()> arrived;               // the keyboard came: read it; the window follows
        std::function<void()> removed;               // the keyboard that was there went
        std::function<void(std::uint32_t)> changed;  // the presence changed to this value
        std::function<void()> open;                  // post the window its open message
    };

    KeyboardPresence(Window window, std::atomic<bool>& shownOnce)
        : window_(std::move(window))
        , shownOnce_(shownOnce)
    {
    }
    ~KeyboardPresence() { Stop(); }
    KeyboardPresence(const KeyboardPresence&) = delete;
    KeyboardPresence& operator=(const KeyboardPresence&) = delete;

    // Queues one presence value (the count at start-up or a notification) for the worker, which
    // starts with the first. Never blocks: the library's callback thread calls it.
    void Start(std::uint32_t presence);
    // What the worker does with one value, on the caller's thread: waits for the window, then acts
    // when the presence changed. On the first arrival while the window has not been shown once,
    // opens the window. The last presence changes once the window has followed the change. Not to
    // be called while the worker runs.
    void OnKeyboardPresence(std::uint32_t presence);
    // Values queued and not yet taken up (at most two).
    std::size_t Waiting() const;

    std::uint32_t LastPresence() const { return lastPresence_.load(); }
    // For the window's thread, asked to open while the last presence says no keyboard: true when
    // an arrival is being followed, which then opens the window once it is done (the window
    // cannot wait for it: the arrival waits for the window's thread). False otherwise: the caller
    // reads the last presence again and decides.
    bool OpenAfterArrival();
    // Ends the worker once the window call it may be in returns, and joins it.
    void Stop();

private:
    // Whether the window is ready; waits for it until it is or Stop is called.
    bool WaitForWindow();
    void Act(std::uint32_t presence);
    void Follow();  // the worker's body

    Window window_;
    std::atomic<bool>& shownOnce_;
    std::atomic<std::uint32_t> lastPresence_{0};
    std::atomic<bool> arriving_{false};          // an arrival is being followed
    std::atomic<bool> openAfterArrival_{false};  // and the window asked to open meanwhile
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;  // guards waiting_ and worker_
    std::condition_variable queued_;
    std::deque<std::uint32_t> waiting_;
    std::thread worker_;
};

}  // namespace tavrin::profiles
