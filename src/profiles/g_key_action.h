// What a G key press asks of the program. The keyboard keeps no place for the G keys' records, so
// the program performs them: the record of that G key, in the bank its code names, in the profile
// the keyboard runs, as the applied copy holds it (what Apply last sent, not unapplied edits).
#pragma once

#include <string>
#include <vector>

#include "device/consumer_codes.h"
#include "model/key_input_plan.h"
#include "profiles/profile_data.h"

namespace tavrin::profiles {

struct GKeyAction {
    enum class Kind {
        Nothing,    // no assignment, the keyboard's default mode, or nothing that can be done
        Input,      // `input`: a key, button, wheel step, media function, function key or macro
        Launch,     // `command`: a program and its arguments
        Type,       // `text`: typed
        StopMacro,  // the macro that plays stops
    };
    Kind kind = Kind::Nothing;
    bool isMacro = false;  // a second press while it plays stops it
    model::InputPlan input;
    std::vector<std::string> command;
    std::u16string text;
};

// `activeProfile`: 0-2, or 3 for the keyboard's default mode (no G key does anything there).
// Locks `applied` while it reads it.
GKeyAction GKeyActionFor(ProfileData& applied, int activeProfile, device::GKeyPress press);

}  // namespace tavrin::profiles
