/*
 * Routes G codes from the keyboard to the performer. A code that maps to a G key press is paired
 * with that key's record from the applied copy, for the profile activeProfile_ names, and handed
 * to performer_.
 */
#include "profiles/g_keys.h"

#include <utility>

#include "device/consumer_codes.h"
#include "profiles/g_key_action.h"

namespace tavrin::profiles {
namespace {

// Answers every step as not sent, so performer_ always has an input device to bind to.
class RefusingInput : public VirtualInput {
public:
    bool Send(const model::InputStep&) override { return false; }
};

}  // namespace

// hasInput_ reads parts.input before input_ moves it out. The header's member order builds input_
// and pauses_ before performer_ binds to them.
GKeys::GKeys(ProfileData& applied, std::function<int()> activeProfile, Parts parts)
    : applied_(applied)
    , activeProfile_(std::move(activeProfile))
    , hasInput_(parts.input != nullptr)
    , input_(parts.input ? std::move(parts.input) : std::make_unique<RefusingInput>())
    , performer_(*input_, std::move(parts.launch), pauses_, std::move(parts.type), std::move(parts.report))
{
}

bool GKeys::OnCode(std::uint16_t code)
{
    const std::optional<device::GKeyPress> press = device::GKeyPressOfCode(code);
    // A code that is no G key press is left to the caller.
    if (!press)
        return false;
    performer_.Press(*press, GKeyActionFor(applied_, activeProfile_(), *press));
    return true;
}

}  // namespace tavrin::profiles
