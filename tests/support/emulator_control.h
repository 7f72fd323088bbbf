// Lasting connections to a running tolvex-emu without the library: a control connection that sends
// commands as `tolvex-emu ctl` does, without starting a process for each (benchmarks time what
// follows a command), and a bare device client that writes control requests and waits for replies
// (the floor the library's round trip is weighed against).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tolvex/emu_protocol.h"

namespace tavrin::testing {

class EmulatorControl {
public:
    // Connects to the emulator's socket; Connected() says whether it worked.
    explicit EmulatorControl(const std::string& socketPath);
    ~EmulatorControl();
    EmulatorControl(const EmulatorControl&) = delete;
    EmulatorControl& operator=(const EmulatorControl&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // Sends the command and waits for its result; true when the emulator carried it out.
    bool Run(const std::string& command);

private:
    int fd_ = -1;
    std::uint32_t sequence_ = 1;
    tolvex::emu::FrameReader frames_;
};

class EmulatorDeviceClient {
public:
    // Connects as a device client and waits to be told the interfaces; Connected() says whether
    // it worked.
    explicit EmulatorDeviceClient(const std::string& socketPath);
    ~EmulatorDeviceClient();
    EmulatorDeviceClient(const EmulatorDeviceClient&) = delete;
    EmulatorDeviceClient& operator=(const EmulatorDeviceClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // Writes `report` to the control interface and waits for the keyboard's next report there.
    bool RoundTrip(std::span<const std::uint8_t> report);

private:
    int fd_ = -1;
    std::uint32_t sequence_ = 0;
    tolvex::emu::FrameReader frames_;
};

}  // namespace tavrin::testing
