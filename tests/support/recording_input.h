// A virtual input device that records what it is sent, for tests of the G keys; the window or the
// performer owns a forwarding handle, the test keeps the recorder.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "profiles/g_key_performer.h"

namespace tavrin::testing {

class RecordingInput : public profiles::VirtualInput {
public:
    bool Send(const model::InputStep& step) override
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(step);
        return !refuse;
    }
    std::vector<model::InputStep> Sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::atomic<bool> refuse{false};

private:
    mutable std::mutex mutex_;
    std::vector<model::InputStep> sent_;
};

class ForwardingInput : public profiles::VirtualInput {
public:
    explicit ForwardingInput(std::shared_ptr<profiles::VirtualInput> to)
        : to_(std::move(to))
    {
    }
    bool Send(const model::InputStep& step) override { return to_->Send(step); }

private:
    std::shared_ptr<profiles::VirtualInput> to_;
};

}  // namespace tavrin::testing
