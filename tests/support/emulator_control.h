// One lasting control connection to a running tolvex-emu: commands as `tolvex-emu ctl` sends them,
// without starting a process for each (benchmarks time what follows a command).
#pragma once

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

}  // namespace tavrin::testing
