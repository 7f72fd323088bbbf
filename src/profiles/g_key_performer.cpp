#include "profiles/g_key_performer.h"

#include <algorithm>

namespace tavrin::profiles {

using Type = model::InputStep::Type;

void PerformerPauses::Pause(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
    std::chrono::milliseconds duration, const std::function<bool()>& cut)
{
    wake.wait_for(lock, duration, cut);
}

GKeyPerformer::GKeyPerformer(VirtualInput& input, ProgramLauncher launch, PerformerPauses& pauses)
    : input_(input)
    , launch_(std::move(launch))
    , pauses_(pauses)
    , thread_([this] { Loop(); })
{
}

GKeyPerformer::~GKeyPerformer()
{
    Stop();
}

void GKeyPerformer::Press(device::GKeyPress press, GKeyAction action)
{
    std::lock_guard lock(mutex_);
    if (stopping_ || locked_)
        return;
    if (playing_ && (*playing_ == press || action.kind == GKeyAction::Kind::StopMacro))
        cancel_ = true;  // the same G key again, or a key that stops macros: the macro stops
    else if (action.kind != GKeyAction::Kind::Nothing && action.kind != GKeyAction::Kind::StopMacro)
        queue_.push_back({press, std::move(action)});
    changed_.notify_all();
}

void GKeyPerformer::SetSessionLocked(bool locked)
{
    std::lock_guard lock(mutex_);
    locked_ = locked;
    if (locked) {
        queue_.clear();
        cancel_ = busy_;
    }
    changed_.notify_all();
}

void GKeyPerformer::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancel_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

bool GKeyPerformer::Idle() const
{
    std::lock_guard lock(mutex_);
    return queue_.empty() && !busy_;
}

std::uint64_t GKeyPerformer::Failures() const
{
    std::lock_guard lock(mutex_);
    return failures_;
}

void GKeyPerformer::Loop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            break;
        const Queued item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        cancel_ = false;
        Perform(lock, item);
        ReleaseHeld();
        playing_.reset();
        busy_ = false;
        changed_.notify_all();
    }
    ReleaseHeld();
}

void GKeyPerformer::Perform(std::unique_lock<std::mutex>& lock, const Queued& item)
{
    const GKeyAction& action = item.action;
    failures_ += action.input.skipped;
    switch (action.kind) {
    case GKeyAction::Kind::Input:
        if (action.isMacro)
            playing_ = item.press;
        for (const model::InputStep& step : action.input.steps) {
            if (cancel_ || stopping_)
                return;
            if (step.type == Type::Wait)
                pauses_.Pause(
                    lock, changed_, std::chrono::milliseconds(step.value), [this] { return cancel_ || stopping_; });
            else
                Send(step);
        }
        break;
    case GKeyAction::Kind::Launch: {
        // Not under the lock: starting a program may take a while, and presses go on coming.
        lock.unlock();
        const bool started = launch_ && launch_(action.command);
        lock.lock();
        if (!started)
            ++failures_;
        break;
    }
    case GKeyAction::Kind::Type:  // typing a text needs the desktop's keyboard layout: not done yet
        ++failures_;
        break;
    default:
        break;
    }
}

void GKeyPerformer::Send(const model::InputStep& step)
{
    if (!input_.Send(step)) {
        ++failures_;
        return;
    }
    const auto held = std::find(held_.begin(), held_.end(), static_cast<std::uint16_t>(step.value));
    if (step.type == Type::Press && held == held_.end())
        held_.push_back(static_cast<std::uint16_t>(step.value));
    else if (step.type == Type::Release && held != held_.end())
        held_.erase(held);
}

void GKeyPerformer::ReleaseHeld()
{
    while (!held_.empty()) {
        const std::uint16_t key = held_.back();
        held_.pop_back();
        if (!input_.Send({Type::Release, key}))
            ++failures_;
    }
}

}  // namespace tavrin::profiles
