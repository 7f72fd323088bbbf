// The G keys, performed on the computer: a G code from the keyboard becomes the record of that G
// key in the profile the keyboard runs, as the applied copy holds it, and the performer carries it
// out. Without a virtual input device the G keys still launch their programs; what needs the
// device is refused (and said once by the caller).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "profiles/g_key_performer.h"
#include "profiles/profile_data.h"

namespace tavrin::profiles {

class GKeys {
public:
    struct Parts {
        std::unique_ptr<VirtualInput> input;  // none: every key, button and wheel step is refused
        ProgramLauncher launch;
        TextTyping type;  // none: texts are not typed
        TroubleReport report;
    };
    // `activeProfile` says which profile the keyboard runs (0-2; anything else: none of ours).
    GKeys(ProfileData& applied, std::function<int()> activeProfile, Parts parts);

    // From any thread (the library's callback thread): a G code is performed; true when it was one.
    // It waits at most while the applied copy is copied or encoded, which never holds the lock
    // across keyboard traffic, so the library's thread is not held up by a transfer.
    bool OnCode(std::uint16_t code);
    void SetSessionLocked(bool locked) { performer_.SetSessionLocked(locked); }
    bool HasInput() const { return hasInput_; }
    GKeyPerformer& Performer() { return performer_; }

private:
    ProfileData& applied_;
    std::function<int()> activeProfile_;
    bool hasInput_;
    std::unique_ptr<VirtualInput> input_;
    PerformerPauses pauses_;
    GKeyPerformer performer_;  // last: its thread starts once the rest is ready
};

}  // namespace tavrin::profiles
