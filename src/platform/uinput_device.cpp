#include "platform/uinput_device.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tavrin::platform {
namespace {

constexpr std::uint16_t kLastKey = 255;

UinputFailure FailureOf(int error, const std::string& path)
{
    UinputFailure failure;
    failure.path = path;
    failure.detail = std::strerror(error);
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        failure.reason = UinputFailure::Reason::Missing;
    else if (error == EACCES || error == EPERM || error == EROFS)
        failure.reason = UinputFailure::Reason::Denied;
    else
        failure.reason = UinputFailure::Reason::Refused;
    return failure;
}

int OpenForWriting(const std::string& path)
{
    int descriptor;
    do
        descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool SetUp(int descriptor)
{
    if (ioctl(descriptor, UI_SET_EVBIT, EV_KEY) < 0 || ioctl(descriptor, UI_SET_EVBIT, EV_REL) < 0
        || ioctl(descriptor, UI_SET_EVBIT, EV_SYN) < 0)
        return false;
    for (int key = 1; key <= kLastKey; ++key)
        if (ioctl(descriptor, UI_SET_KEYBIT, key) < 0)
            return false;
    for (int button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        if (ioctl(descriptor, UI_SET_KEYBIT, button) < 0)
            return false;
    // Movement axes as well as the wheel: without them desktops do not take the device for a mouse.
    for (int axis : {REL_X, REL_Y, REL_WHEEL})
        if (ioctl(descriptor, UI_SET_RELBIT, axis) < 0)
            return false;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x1d6b;  // the Linux Foundation's id, as for other virtual devices
    setup.id.product = 0x7a47;
    setup.id.version = 1;
    std::strncpy(setup.name, kVirtualDeviceName, UINPUT_MAX_NAME_SIZE - 1);
    return ioctl(descriptor, UI_DEV_SETUP, &setup) >= 0 && ioctl(descriptor, UI_DEV_CREATE) >= 0;
}

}  // namespace

std::optional<UinputDevice> UinputDevice::Create(UinputFailure& failure, const std::string& path)
{
    const int descriptor = OpenForWriting(path);
    if (descriptor < 0) {
        failure = FailureOf(errno, path);
        return std::nullopt;
    }
    if (!SetUp(descriptor)) {
        const int error = errno;
        ::close(descriptor);
        failure = FailureOf(error, path);
        failure.reason = UinputFailure::Reason::Refused;
        return std::nullopt;
    }
    return UinputDevice(descriptor);
}

UinputDevice::UinputDevice(UinputDevice&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1))
{
}

UinputDevice& UinputDevice::operator=(UinputDevice&& other) noexcept
{
    if (this != &other) {
        UinputDevice gone(std::move(*this));
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

UinputDevice::~UinputDevice()
{
    if (descriptor_ < 0)
        return;
    ioctl(descriptor_, UI_DEV_DESTROY);
    ::close(descriptor_);
}

bool UinputDevice::Emit(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    ssize_t written;
    do
        written = ::write(descriptor_, &event, sizeof event);
    while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof event);
}

bool UinputDevice::Key(std::uint16_t code, bool down)
{
    return Emit(EV_KEY, code, down ? 1 : 0) && Emit(EV_SYN, SYN_REPORT, 0);
}

bool UinputDevice::Wheel(bool up)
{
    return Emit(EV_REL, REL_WHEEL, up ? 1 : -1) && Emit(EV_SYN, SYN_REPORT, 0);
}

std::optional<UinputFailure> CheckUinputAccess(const std::string& path)
{
    const int descriptor = OpenForWriting(path);
    if (descriptor < 0)
        return FailureOf(errno, path);
    ::close(descriptor);
    return std::nullopt;
}

}  // namespace tavrin::platform
