/*
 * One worker thread performs queued G key actions one at a time. mutex_ guards all shared state,
 * and changed_ signals changes. Press and SetSessionLocked add to the queue or set cancel_; Loop
 * pops an item and Perform runs it, dropping the lock around launching, text planning and reports.
 * PerformSteps checks cancel_ and stopping_ before each step and waits through PerformerPauses on
 * changed_, so a cancel ends a wait early. Send keeps track of held keys so that ReleaseHeld lets
 * go of them after each action and when the loop ends.
 */
#include "profiles/g_key_performer.h"

#include <algorithm>

namespace tavrin::profiles {

using Type = model::InputStep::Type;

void PerformerPauses::Pause(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
    std::chrono::milliseconds duration, const std::function<bool()>& cut)
{
    // The cut predicate is checked under the lock, and wait_for returns early once it is true.
    wake.wait_for(lock, duration, cut);
}

GKeyPerformer::GKeyPerformer(
    VirtualInput& input, ProgramLauncher launch, PerformerPauses& pauses, TextTyping type, TroubleReport report)
    : input_(input)
    , launch_(std::move(launch))
    , pauses_(pauses)
    , type_(std::move(type))
    , report_(std::move(report))
    , thread_([this] { Loop(); })
{
}

GKeyPerformer::~GKeyPerformer()
{
    // A second Stop finds the thread joined and only sets the flags again.
    Stop();
}

void GKeyPerformer::Press(device::GKeyPress press, GKeyAction action)
{
    std::lock_guard lock(mutex_);
    // Presses while stopping or while the session is locked are dropped, not kept for later.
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
        // cancel_ follows busy_: it stops an action under way and stays false when none is.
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
    // The joinable check keeps the destructor from joining again after an explicit Stop.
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
        // Cleared for each item, so a cancel meant for the previous action does not stop this one.
        cancel_ = false;
        GKeyTrouble trouble;
        trouble.press = item.press;
        Perform(lock, item, trouble);
        // Held keys are released after every action, including a cancelled one; a refused release
        // counts as a refusal.
        if (!ReleaseHeld())
            trouble.refused = true;
        // Cleared before the report, so a press made during the report queues rather than cancels.
        playing_.reset();
        const bool wentWrong = trouble.untyped || trouble.skipped || trouble.notStarted || trouble.refused;
        if (wentWrong) {
            ++failures_;
            if (report_) {
                // The lock is dropped because std::mutex is not recursive: a report that calls
                // back into the performer would otherwise deadlock.
                lock.unlock();
                report_(trouble);
                lock.lock();
            }
        }
        // Cleared only after the report, so Idle stays false until the report has returned.
        busy_ = false;
        changed_.notify_all();
    }
    // Anything still held when the loop ends is released before the thread exits.
    ReleaseHeld();
}

void GKeyPerformer::Perform(std::unique_lock<std::mutex>& lock, const Queued& item, GKeyTrouble& trouble)
{
    const GKeyAction& action = item.action;
    switch (action.kind) {
    case GKeyAction::Kind::Input:
        if (action.isMacro)
            playing_ = item.press;
        PerformSteps(lock, action.input, trouble);
        break;
    case GKeyAction::Kind::Launch: {
        // Not under the lock: starting a program may take a while, and presses go on coming.
        lock.unlock();
        const bool started = launch_ && launch_(action.command);
        lock.lock();
        if (!started) {
            trouble.notStarted = true;
            // An empty command is reported with an empty program name.
            trouble.program = action.command.empty() ? std::string() : action.command.front();
        }
        break;
    }
    case GKeyAction::Kind::Type: {
        if (!type_) {  // no layout is known: nothing is typed rather than the wrong characters
            trouble.untyped = action.text.size();
            break;
        }
        lock.unlock();
        model::InputPlan plan = type_(action.text);
        lock.lock();
        // The layout's skipped characters are moved to untyped and zeroed in the plan, so
        // PerformSteps does not count them again. For example, 3 characters without keys give
        // untyped 3 and skipped 0.
        trouble.untyped = plan.skipped;
        plan.skipped = 0;
        PerformSteps(lock, plan, trouble);
        break;
    }
    default:
        break;
    }
}

void GKeyPerformer::PerformSteps(std::unique_lock<std::mutex>& lock, const model::InputPlan& plan, GKeyTrouble& trouble)
{
    trouble.skipped += plan.skipped;
    for (const model::InputStep& step : plan.steps) {
        // Checked before each step, so a cancel takes effect between steps, never in the middle of
        // one.
        if (cancel_ || stopping_)
            return;
        if (step.type == Type::Wait)
            pauses_.Pause(
                lock, changed_, std::chrono::milliseconds(step.value), [this] { return cancel_ || stopping_; });
        else if (!Send(step))
            trouble.refused = true;
    }
}

bool GKeyPerformer::Send(const model::InputStep& step)
{
    if (!input_.Send(step))
        return false;
    // WheelUp and WheelDown are neither Press nor Release, so they leave held_ as it is.
    const auto held = std::find(held_.begin(), held_.end(), static_cast<std::uint16_t>(step.value));
    // A key that is already held is not added twice, so a single Release clears it.
    if (step.type == Type::Press && held == held_.end())
        held_.push_back(static_cast<std::uint16_t>(step.value));
    else if (step.type == Type::Release && held != held_.end())
        held_.erase(held);
    return true;
}

bool GKeyPerformer::ReleaseHeld()
{
    bool sent = true;
    while (!held_.empty()) {
        // Keys are released newest first. For example, after Shift then A, A goes up before Shift.
        const std::uint16_t key = held_.back();
        held_.pop_back();
        // A refused release is still dropped from held_, so it is not tried again.
        if (!input_.Send({Type::Release, key}))
            sent = false;
    }
    return sent;
}

}  // namespace tavrin::profiles
