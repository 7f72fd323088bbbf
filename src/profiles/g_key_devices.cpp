/*
 * Binds the performer's interfaces to the platform. UinputInput forwards input steps to a uinput
 * device. SessionLayoutTyping returns a typing function that loads the session's layout on its
 * first use. DetachedLauncher wraps LaunchDetached, and DescribeUinputFailure turns a failure
 * reason into an English message.
 */
#include "profiles/g_key_devices.h"

#include <mutex>
#include <optional>
#include <utility>

#include "model/text_input_plan.h"
#include "platform/process_launch.h"
#include "platform/typing_layout.h"

namespace tavrin::profiles {
namespace {

class UinputInput : public VirtualInput {
public:
    explicit UinputInput(platform::UinputDevice device)
        : device_(std::move(device))
    {
    }
    bool Send(const model::InputStep& step) override
    {
        using Type = model::InputStep::Type;
        switch (step.type) {
        case Type::Press:
        case Type::Release:
            // For Press and Release, step.value holds the key code, narrowed to 16 bits for the
            // device.
            return device_.Key(static_cast<std::uint16_t>(step.value), step.type == Type::Press);
        case Type::WheelUp:
        case Type::WheelDown:
            return device_.Wheel(step.type == Type::WheelUp);
        case Type::Wait:
            // The performer's pauses carry out waits, so the device is sent nothing and the step
            // counts as done.
            break;
        }
        return true;
    }

private:
    platform::UinputDevice device_;
};

}  // namespace

std::unique_ptr<VirtualInput> MakeUinputInput(platform::UinputFailure& failure)
{
    std::optional<platform::UinputDevice> device = platform::UinputDevice::Create(failure);
    if (!device)
        return nullptr;
    return std::make_unique<UinputInput>(std::move(*device));
}

TextTyping SessionLayoutTyping()
{
    struct Layout {
        std::once_flag loaded;
        std::optional<platform::TypingLayout> layout;
    };
    // The state lives in a shared_ptr, so every copy of the returned function shares one once_flag
    // and one layout.
    auto shared = std::make_shared<Layout>();
    return [shared](std::u16string_view text) {
        std::call_once(
            shared->loaded, [&] { shared->layout = platform::TypingLayout::Load(platform::SessionLayoutNames()); });
        if (shared->layout)
            return model::PlanText(text, *shared->layout);
        model::InputPlan nothing;
        // text.size() counts UTF-16 units, so a character written as a surrogate pair counts as 2
        // skipped.
        nothing.skipped = text.size();
        return nothing;
    };
}

ProgramLauncher DetachedLauncher()
{
    return [](const std::vector<std::string>& words) { return platform::LaunchDetached(words); };
}

std::string DescribeUinputFailure(const platform::UinputFailure& failure)
{
    using Reason = platform::UinputFailure::Reason;
    // The message starts with the device node's path and then gives the reason.
    std::string text = failure.path + ": ";
    switch (failure.reason) {
    case Reason::Missing:
        text += "missing (" + failure.detail + "): the kernel's uinput module is not loaded (sudo modprobe uinput)";
        break;
    case Reason::Denied:
        text += "you may not write to it (" + failure.detail
            + "): the package's udev rule gives the user of the active local session access "
              "(\"uaccess\"); log in again after installing it, or run 'udevadm trigger'";
        break;
    case Reason::Refused:
        text += "the kernel refused to make the virtual device (" + failure.detail + ")";
        break;
    }
    return text;
}

}  // namespace tavrin::profiles
