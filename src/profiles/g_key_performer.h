// Performs G key presses on the computer, one at a time, on a thread of its own: a press never
// waits on the library's callback thread, and a macro's delays never hold up the keyboard.
// A second press of the G key whose macro plays stops it, as the keyboard's own macro keys do;
// other presses wait their turn. Whatever a stopped or finished action left held is released.
// While the session is locked nothing is performed and a playing macro stops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/consumer_codes.h"
#include "profiles/g_key_action.h"

namespace tavrin::profiles {

// The virtual input device through which G keys act (uinput on Linux, a recorder in tests).
class VirtualInput {
public:
    virtual ~VirtualInput() = default;
    // One Press, Release, WheelUp or WheelDown step, sent at once; false when the device refused it.
    virtual bool Send(const model::InputStep& step) = 0;
};

// Starts a program from its words, detached and without a shell; false when it could not start.
using ProgramLauncher = std::function<bool(const std::vector<std::string>&)>;

// The keys that type a text in the desktop's layout; `skipped` counts the characters it lacks.
using TextTyping = std::function<model::InputPlan(std::u16string_view)>;

// What went wrong with one press, for the user; told only when something did.
struct GKeyTrouble {
    device::GKeyPress press;
    std::size_t untyped = 0;  // characters of the text the layout has no key for (or no layout)
    std::size_t skipped = 0;  // actions Linux has no key for, a macro not in the list
    bool notStarted = false;  // the program could not be started
    std::string program;      // its first word
    bool refused = false;     // the virtual input device refused a step
};
using TroubleReport = std::function<void(const GKeyTrouble&)>;

// How the performer waits between a macro's steps: real time in the program, a recorder in tests.
class PerformerPauses {
public:
    virtual ~PerformerPauses() = default;
    // Waits `duration` on `wake` (whose mutex `lock` holds) or until `cut()` is true.
    virtual void Pause(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
        std::chrono::milliseconds duration, const std::function<bool()>& cut);
};

class GKeyPerformer {
public:
    // `report` is called on the performer's thread, after the action, with no lock held.
    GKeyPerformer(VirtualInput& input, ProgramLauncher launch, PerformerPauses& pauses, TextTyping type = {},
        TroubleReport report = {});
    // Releases what is held and ends the thread; what is still queued is dropped.
    ~GKeyPerformer();
    GKeyPerformer(const GKeyPerformer&) = delete;
    GKeyPerformer& operator=(const GKeyPerformer&) = delete;

    // From any thread: performs `action`, the record of `press`.
    void Press(device::GKeyPress press, GKeyAction action);
    void SetSessionLocked(bool locked);
    void Stop();

    // Whether nothing is queued or being performed.
    bool Idle() const;
    // Presses that went wrong in any way (each is also reported).
    std::uint64_t Failures() const;

private:
    struct Queued {
        device::GKeyPress press;
        GKeyAction action;
    };
    void Loop();
    void Perform(std::unique_lock<std::mutex>& lock, const Queued& item, GKeyTrouble& trouble);
    void PerformSteps(std::unique_lock<std::mutex>& lock, const model::InputPlan& plan, GKeyTrouble& trouble);
    // Sends one step and keeps count of what is held; under the lock. False when it was refused.
    bool Send(const model::InputStep& step);
    bool ReleaseHeld();

    VirtualInput& input_;
    ProgramLauncher launch_;
    PerformerPauses& pauses_;
    TextTyping type_;
    TroubleReport report_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Queued> queue_;                  // guarded by mutex_, as are the fields below
    std::optional<device::GKeyPress> playing_;  // the G key whose macro plays
    bool cancel_ = false;                       // the action under way stops at its next step
    bool busy_ = false;
    bool locked_ = false;
    bool stopping_ = false;
    std::vector<std::uint16_t> held_;
    std::uint64_t failures_ = 0;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace tavrin::profiles
