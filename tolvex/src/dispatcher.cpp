/*
 * Delivers notifications to one callback from a thread started in the constructor, which pops the
 * queue and calls the callback while holding delivering_, so at most one call runs at a time. Post
 * only queues under mutex_ and never waits for a callback. DeliverNow calls on the caller's thread
 * only when nothing is running or waiting. RequestStop empties the queue and ends Run, and Join
 * must then come from another thread, as the destructor does.
 */
#include "dispatcher.h"

#include <chrono>

namespace tolvex {

Dispatcher::Dispatcher(std::uint32_t handle, std::uint32_t tag, TolvexCallback callback)
    : handle_(handle)
    , tag_(tag)
    , callback_(callback)
{
    record_.tag = tag_;
    thread_ = std::thread([this] { Run(); });
}

Dispatcher::~Dispatcher()
{
    RequestStop();
    Join();
}

void Dispatcher::Post(Notification notification)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // When full, the oldest waiting notification is dropped, so the newest is always kept.
        if (queue_.size() >= kQueueLimit)
            queue_.pop_front();
        queue_.push_back(std::move(notification));
    }
    wake_.notify_one();
}

void Dispatcher::RequestStop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Waiting notifications are discarded rather than delivered; Run sees stopping_ on its
        // next wake.
        queue_.clear();
    }
    wake_.notify_one();
}

void Dispatcher::Join()
{
    // A thread cannot join itself, so from inside the callback the join is left to a later caller.
    if (thread_.joinable() && !RunsOnThisThread())
        thread_.join();
}

void Dispatcher::DeliverNow(std::uint32_t kind, std::span<const std::uint8_t> bytes)
{
    std::unique_lock lock(mutex_);
    if (stopping_)
        return;
    // try_to_lock means the reading thread never waits for a callback running on the dispatcher
    // thread.
    std::unique_lock delivering(delivering_, std::try_to_lock);
    if (!delivering.owns_lock() || !queue_.empty()) {
        // The registration's own thread is calling back, or has calls waiting: this one follows
        // them there, in order, and the reading thread never waits for a callback of that thread.
        if (delivering.owns_lock())
            delivering.unlock();
        if (queue_.size() >= kQueueLimit)
            queue_.pop_front();
        queue_.push_back({kind, 0, {bytes.begin(), bytes.end()}});
        lock.unlock();
        wake_.notify_one();
        return;
    }
    // delivering stays held through Deliver, so Run cannot start a queued call until this one
    // returns.
    lock.unlock();
    Deliver(kind, 0, bytes);
}

void Dispatcher::Run()
{
    for (;;) {
        Notification next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping wins over a non-empty queue, so nothing more is delivered once a stop is
            // asked.
            if (stopping_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // Taken only after mutex_ is released, so Post and DeliverNow keep queueing while the
        // callback runs.
        std::lock_guard delivering(delivering_);
        Deliver(next.kind, next.presence, next.bytes);
    }
}

void Dispatcher::Deliver(std::uint32_t kind, std::uint32_t presence, std::span<const std::uint8_t> bytes)
{
    // steady_clock counts from an unspecified epoch, so timestampMicros is only good for comparing
    // calls.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    TolvexBufferRecord buffer{};
    buffer.structSize = sizeof(TolvexBufferRecord);
    buffer.receivedLength = static_cast<std::uint32_t>(bytes.size());
    buffer.timestampMicros
        = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    // Counts every call of this dispatcher, queued or direct, starting at 1.
    buffer.sequence = ++sequence_;
    buffer.capacity = buffer.receivedLength;
    buffer.registration = handle_;
    buffer.received = bytes.empty() ? nullptr : bytes.data();

    record_.tag = tag_;
    // For a state change, length carries the presence count: 2 matching interfaces give length 2,
    // with data null and receivedLength 0.
    record_.length = kind == TOLVEX_NOTIFY_STATE ? presence : buffer.receivedLength;
    record_.data = buffer.received;
    // buffer lives in this stack frame, so the pointer is valid only until the callback returns.
    record_.buffer = &buffer;

    TolvexNotification message{};
    message.kind = kind;
    message.registration = handle_;
    message.request = &record_;
    callback_(&message);
}

}  // namespace tolvex
