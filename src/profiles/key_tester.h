// The key tester: a sweep of the keyboard in which each key the keyboard sends lights the keys of
// the picture that send it, in the profile the keyboard runs as the applied copy holds it (what
// Apply last sent, not unapplied edits), and the keys that never lit stay marked. It reads the
// applied copy and changes nothing, on the keyboard or in the profiles.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "device/consumer_codes.h"
#include "model/key_table.h"
#include "profiles/profile_data.h"

namespace tavrin::model {
class LanguageTexts;
}

namespace tavrin::profiles {

// What one press showed.
struct KeyTesterPress {
    // The buttons it lit: every key that sends what came, none when no key sends it by itself (a
    // macro or a function key of the keyboard may have sent it).
    std::vector<int> lit;
    // What came, as the keys' tips name it: each lit key with its assignment, or the key that
    // came with the tester's note that no key sends it alone.
    std::string said;
};

class KeyTester {
public:
    // The buttons swept: the nine G buttons, then the 104 key buttons in the button order. Fn is
    // not among them: the keyboard never reports it by itself.
    static const std::vector<int>& Buttons();

    // A key the window received. `activeProfile` is 0-2, or anything else for the keyboard's
    // default mode, where every key sends itself. Locks `applied` while it reads it.
    KeyTesterPress PressKey(model::KeyCode code, ProfileData& applied, int activeProfile, model::LanguageTexts& texts);
    // A G code the keyboard sent: its G button, with the record of the bank the code names.
    KeyTesterPress PressGKey(
        device::GKeyPress press, ProfileData& applied, int activeProfile, model::LanguageTexts& texts);

    bool Tested(int controlId) const { return tested_.count(controlId) != 0; }
    std::size_t Untested() const { return Buttons().size() - tested_.size(); }

private:
    std::set<int> tested_;
};

}  // namespace tavrin::profiles
