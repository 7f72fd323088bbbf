#include "profiles/keyboard_presence.h"

#include <chrono>

namespace tavrin::profiles {

namespace {
constexpr auto kReadyPoll = std::chrono::milliseconds(50);
}

void KeyboardPresence::Start(std::uint32_t presence)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        if (presence == 0 || waiting_.empty()) {
            // Gone: nothing that waited to arrive matters any more.
            waiting_.assign(1, presence);
        } else if (waiting_.front() == 0) {
            waiting_.assign({0, presence});  // gone and back: followed as both
        } else {
            waiting_.assign(1, presence);  // only the newest count matters
        }
        if (!worker_.joinable())
            worker_ = std::thread([this] { Follow(); });
    }
    queued_.notify_all();
}

std::size_t KeyboardPresence::Waiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

bool KeyboardPresence::WaitForWindow()
{
    while (!stopping_ && !(window_.ready && window_.ready()))
        std::this_thread::sleep_for(kReadyPoll);
    return !stopping_;
}

void KeyboardPresence::Follow()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_)
                return;
        }
        // The window first, without the lock: values that come meanwhile are folded into the queue.
        if (!WaitForWindow())
            return;
        std::uint32_t presence = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            presence = waiting_.front();
            waiting_.pop_front();
        }
        Act(presence);
    }
}

void KeyboardPresence::OnKeyboardPresence(std::uint32_t presence)
{
    if (WaitForWindow())
        Act(presence);
}

void KeyboardPresence::Act(std::uint32_t presence)
{
    const std::uint32_t previous = lastPresence_.load();
    if (stopping_ || presence == previous)
        return;
    arriving_ = presence != 0;
    if (presence != 0 && window_.arrived)
        window_.arrived();
    else if (presence == 0 && previous != 0 && window_.removed)
        window_.removed();
    if (window_.changed)
        window_.changed(presence);
    lastPresence_ = presence;
    arriving_ = false;
    // Asked for during the arrival, or the first arrival of a program not started to the tray.
    const bool asked = openAfterArrival_.exchange(false);
    if (presence != 0 && (asked || !shownOnce_.exchange(true)) && window_.open)
        window_.open();
}

bool KeyboardPresence::OpenAfterArrival()
{
    openAfterArrival_ = true;
    if (arriving_)
        return true;  // the arrival sees the request after it ends
    openAfterArrival_ = false;
    return false;
}

void KeyboardPresence::Stop()
{
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        worker.swap(worker_);
    }
    queued_.notify_all();
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id())
        worker.join();
    else if (worker.joinable())
        worker.detach();  // stopped from inside a window call of its own: it ends on its return
}

}  // namespace tavrin::profiles
