/*
 * Speaks the emulator's framed socket protocol in two roles. EmulatorControl sends a command line
 * and waits for the Result frame with the same sequence number, while EmulatorDeviceClient writes
 * a report for the control interface and waits for the next Input frame. Both connect through
 * ConnectAs, which sends a Hello frame naming the role, and both read through ReadUntil, whose
 * FrameReader keeps bytes not yet taken between calls. A descriptor of -1 marks a failed
 * connection, after which every call returns false.
 */
#include "support/emulator_control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tolvex/tolvex.h"

namespace tavrin::testing {

using namespace tolvex::emu;

namespace {

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the buffer, so the loop resumes at the offset; 0 or an error
        // ends it with false.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Connects to the emulator's socket and greets it as `role`; -1 when either fails.
int ConnectAs(const std::string& socketPath, Role role)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating NUL, so the path must be at least one byte shorter
    // than sun_path.
    if (socketPath.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    std::vector<std::uint8_t> hello;
    PutU32(hello, kProtocolVersion);
    PutU32(hello, static_cast<std::uint32_t>(role));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || !WriteAll(fd, EncodeFrame(MessageType::Hello, 0, hello))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads frames until `wanted` takes one; the others are passed over. False after 5 s without one,
// on a broken stream or when the emulator goes.
bool ReadUntil(int fd, FrameReader& frames, const std::function<bool(const FrameReader::Frame&)>& wanted)
{
    std::uint8_t chunk[4096];
    for (;;) {
        bool broken = false;
        // Frames already buffered by an earlier read are handed out before polling, and any that
        // `wanted` refuses are dropped.
        while (auto frame = frames.Next(broken))
            if (wanted(*frame))
                return true;
        if (broken)
            return false;
        pollfd waiter{fd, POLLIN, 0};
        if (::poll(&waiter, 1, 5000) <= 0)
            return false;
        // A read of 0 means the emulator closed the socket.
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count <= 0)
            return false;
        frames.Append({chunk, static_cast<std::size_t>(count)});
    }
}

}  // namespace

EmulatorControl::EmulatorControl(const std::string& socketPath)
    : fd_(ConnectAs(socketPath, Role::Control))
{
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
    bool carriedOut = false;
    return ReadUntil(fd_, frames_, [&](const FrameReader::Frame& frame) {
        if (frame.type != MessageType::Result || frame.sequence != sequence)
            return false;
        // A Result counts as carried out only with at least four payload bytes whose first 32-bit
        // value is 1; a shorter payload or a 0 gives false.
        carriedOut = frame.payload.size() >= 4 && GetU32(frame.payload.data()) == 1;
        return true;
    }) && carriedOut;
}

EmulatorDeviceClient::EmulatorDeviceClient(const std::string& socketPath)
    : fd_(ConnectAs(socketPath, Role::Device))
{
    // Waits for the emulator's Interfaces frame; without one the connection is closed and fd_ set
    // to -1.
    if (fd_ >= 0 && !ReadUntil(fd_, frames_, [](const FrameReader::Frame& frame) {
            return frame.type == MessageType::Interfaces;
        })) {
        ::close(fd_);
        fd_ = -1;
    }
}

EmulatorDeviceClient::~EmulatorDeviceClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool EmulatorDeviceClient::RoundTrip(std::span<const std::uint8_t> report)
{
    if (fd_ < 0)
        return false;
    std::vector<std::uint8_t> payload;
    PutU16(payload, TOLVEX_CONTROL_USAGE_PAGE);
    PutU16(payload, TOLVEX_CONTROL_USAGE);
    payload.insert(payload.end(), report.begin(), report.end());
    // Any Input frame ends the wait; its sequence is not compared with the one written.
    return WriteAll(fd_, EncodeFrame(MessageType::Write, ++sequence_, payload))
        && ReadUntil(fd_, frames_, [](const FrameReader::Frame& frame) { return frame.type == MessageType::Input; });
}

}  // namespace tavrin::testing
