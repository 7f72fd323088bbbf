/*
 * Expands one key record into the exact event sequence a virtual device should replay.
 * PlanKeyRecord dispatches on the kind. Key, media and function records map through the Linux
 * lookups. Macro records are found by id and unrolled action by action, with Tap and AddAction
 * appending to the same plan. Anything without a Linux equivalent increments skipped instead of
 * stopping the plan.
 */
#include "model/key_input_plan.h"

#include <algorithm>
#include <optional>

#include "model/linux_input_codes.h"

namespace tavrin::model {
namespace {

using Type = InputStep::Type;

void Tap(InputPlan& plan, std::uint16_t key)
{
    plan.steps.push_back({Type::Press, key});
    plan.steps.push_back({Type::Release, key});
}

// One action of a macro: a key or button goes down or up; a wheel code turns the wheel one step
// when it goes down.
void AddAction(InputPlan& plan, const LinuxInput& input, bool release, std::vector<std::uint16_t>& down)
{
    if (input.type != LinuxInput::Type::Key) {
        if (!release)
            plan.steps.push_back({input.type == LinuxInput::Type::WheelUp ? Type::WheelUp : Type::WheelDown, 0});
        return;
    }
    // down lists the keys pressed and not yet released in this cycle, each once; releasing a key
    // that is not held still emits its Release step.
    const auto held = std::find(down.begin(), down.end(), input.code);
    if (release) {
        if (held != down.end())
            down.erase(held);
    } else if (held == down.end()) {
        down.push_back(input.code);
    }
    plan.steps.push_back({release ? Type::Release : Type::Press, input.code});
}

void PlanMacro(InputPlan& plan, const KeyRecord& record, const MacroList& macros)
{
    const auto macro = std::find_if(
        macros.begin(), macros.end(), [&](const MacroRecord& candidate) { return candidate.id == record.value; });
    if (macro == macros.end()) {
        ++plan.skipped;
        return;
    }
    // A record cycle count of 1-255 wins, else the macro's own count, at least 1: aux 0 with macro
    // cycles 0 gives one play, and aux 300 uses the macro's count.
    const int cycles = record.aux >= 1 && record.aux <= 255 ? record.aux : std::max<int>(macro->cycles, 1);
    const std::size_t count = std::min<std::size_t>(macro->actionCount, kMaxMacroActions);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        std::vector<std::uint16_t> down;
        for (std::size_t a = 0; a < count; ++a) {
            const MacroAction& action = macro->actions[a];
            const std::optional<LinuxInput> input = LinuxInputOfKeyCode(action.key);
            // The skip is counted again on every cycle, and the action's delay is dropped with it:
            // two cycles over one unmapped action give skipped 2.
            if (!input) {
                ++plan.skipped;
                continue;
            }
            if (action.delay > 0)
                plan.steps.push_back({Type::Wait, action.delay});
            AddAction(plan, *input, action.release != 0, down);
        }
        // Nothing stays held after a play: a stuck key would go on typing.
        for (auto key = down.rbegin(); key != down.rend(); ++key)
            plan.steps.push_back({Type::Release, *key});
    }
}

}  // namespace

InputPlan PlanKeyRecord(const KeyRecord& record, const MacroList& macros)
{
    InputPlan plan;
    switch (record.kind) {
    case KIND_KEY:
        // A value above 0xFFFF is not a key code and counts as skipped.
        if (const std::optional<LinuxInput> input
            = record.value <= 0xFFFF ? LinuxInputOfKeyCode(static_cast<KeyCode>(record.value)) : std::nullopt) {
            if (input->type == LinuxInput::Type::Key)
                Tap(plan, input->code);
            else
                plan.steps.push_back({input->type == LinuxInput::Type::WheelUp ? Type::WheelUp : Type::WheelDown, 0});
        } else {
            ++plan.skipped;
        }
        break;
    case KIND_MEDIA:
        if (const std::optional<std::uint16_t> key = LinuxKeyOfMediaFunction(record.value))
            Tap(plan, *key);
        else
            ++plan.skipped;
        break;
    case KIND_FUNCTION:
        if (const std::optional<std::uint16_t> key = LinuxKeyOfFunctionKey(record.value)) {
            // Ctrl is held around the whole tap: Press Ctrl, Press key, Release key, Release Ctrl.
            plan.steps.push_back({Type::Press, linux_input::kLeftCtrl});
            Tap(plan, *key);
            plan.steps.push_back({Type::Release, linux_input::kLeftCtrl});
        } else {
            ++plan.skipped;
        }
        break;
    case KIND_MACRO:
        PlanMacro(plan, record, macros);
        break;
    default:
        break;
    }
    return plan;
}

}  // namespace tavrin::model
