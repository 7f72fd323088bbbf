// What a key record does on the computer when the program performs it through a virtual input
// device (the G keys, whose records the keyboard keeps no place for): the exact sequence of key,
// button and wheel events, with the pauses between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/key_record.h"
#include "model/macro_record.h"

namespace tavrin::model {

struct InputStep {
    enum class Type : std::uint8_t { Press, Release, WheelUp, WheelDown, Wait };
    Type type = Type::Wait;
    std::uint32_t value = 0;  // the Linux key or button code (Press, Release); milliseconds (Wait)

    bool operator==(const InputStep&) const = default;
};

struct InputPlan {
    std::vector<InputStep> steps;
    // Actions of keys Linux has no key for, and a macro that is not in the list: left out.
    std::size_t skipped = 0;
};

// Kind 2 (a key or mouse button: pressed and released; a wheel code: one step), kind 7 (a media
// function) and kind 8 (a function key: its key pressed with Ctrl). Kind 4 plays the macro whose
// id is the record's value: its actions, each after its delay, as many times as the record's
// cycle count says (the macro's own count when the record has none); a key the macro leaves down is
// released at the end of each play. Every other kind, and a value out of its list: no steps.
InputPlan PlanKeyRecord(const KeyRecord& record, const MacroList& macros);

}  // namespace tavrin::model
