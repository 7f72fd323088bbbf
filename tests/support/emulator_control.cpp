#include "support/emulator_control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace tavrin::testing {

using namespace tolvex::emu;

namespace {

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

EmulatorControl::EmulatorControl(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    std::vector<std::uint8_t> hello;
    PutU32(hello, kProtocolVersion);
    PutU32(hello, static_cast<std::uint32_t>(Role::Control));
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || !WriteAll(fd_, EncodeFrame(MessageType::Hello, 0, hello))) {
        ::close(fd_);
        fd_ = -1;
    }
}

EmulatorControl::~EmulatorControl()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool EmulatorControl::Run(const std::string& command)
{
    if (fd_ < 0)
        return false;
    const std::uint32_t sequence = sequence_++;
    const std::vector<std::uint8_t> line(command.begin(), command.end());
    if (!WriteAll(fd_, EncodeFrame(MessageType::Control, sequence, line)))
        return false;
    std::uint8_t chunk[4096];
    for (;;) {
        bool broken = false;
        if (auto frame = frames_.Next(broken); frame && frame->type == MessageType::Result && frame->sequence == sequence)
            return frame->payload.size() >= 4 && GetU32(frame->payload.data()) == 1;
        if (broken)
            return false;
        pollfd waiter{fd_, POLLIN, 0};
        if (::poll(&waiter, 1, 5000) <= 0)
            return false;
        const ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count <= 0)
            return false;
        frames_.Append({chunk, static_cast<std::size_t>(count)});
    }
}

}  // namespace tavrin::testing
