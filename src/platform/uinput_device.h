// A virtual keyboard and mouse made through the kernel's uinput device: what the program sends
// through it reaches the desktop as if typed or clicked on a real device. It offers the keys 1-255
// (every key the program performs, typing included), the three main mouse buttons and the wheel;
// no joystick or tablet buttons, so that desktops take it for a keyboard and a mouse only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::platform {

inline constexpr const char* kUinputPath = "/dev/uinput";
inline constexpr const char* kVirtualDeviceName = "Tavrin G keys";

// Why the device could not be made.
struct UinputFailure {
    enum class Reason {
        Missing,  // no device node: the uinput module is not loaded
        Denied,   // the node refuses this user
        Refused,  // the kernel refused to make the device
    };
    Reason reason = Reason::Refused;
    std::string path;
    std::string detail;  // the system's own words
};

class UinputDevice {
public:
    // Makes the device through `path` (the kernel's node unless a test names another).
    static std::optional<UinputDevice> Create(UinputFailure& failure, const std::string& path = kUinputPath);

    UinputDevice(UinputDevice&& other) noexcept;
    UinputDevice& operator=(UinputDevice&& other) noexcept;
    UinputDevice(const UinputDevice&) = delete;
    UinputDevice& operator=(const UinputDevice&) = delete;
    // Removes the device; the kernel releases whatever it still held down.
    ~UinputDevice();

    // A key or button going down (true) or up, then the report's end; false when the write failed.
    bool Key(std::uint16_t code, bool down);
    // One step of the wheel, away from the user (up) or towards.
    bool Wheel(bool up);

private:
    explicit UinputDevice(int descriptor)
        : descriptor_(descriptor)
    {
    }
    bool Emit(std::uint16_t type, std::uint16_t code, std::int32_t value);

    int descriptor_ = -1;
};

// Whether `path` can be opened for writing, as Create needs, without making a device; the failure
// when not.
std::optional<UinputFailure> CheckUinputAccess(const std::string& path = kUinputPath);

}  // namespace tavrin::platform
