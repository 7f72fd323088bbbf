/*
 * Encodes the channel's wire format and implements the sending side. Every number travels as four
 * little-endian bytes: a message is number, wParam and lParam at offsets 0, 4 and 8, and an answer
 * is one such number. SendChannelMessage connects without blocking, writes the whole message, then
 * reads the four-byte answer. Every wait goes through WaitFor against one deadline set at the
 * start, so the timeout covers the whole exchange. The Descriptor holder closes the socket on
 * every return path.
 */
#include "platform/instance_notice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrin::platform {
namespace {

// Closes its descriptor when it goes out of scope. Copying is deleted so that the descriptor is
// closed exactly once.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

void PutLittleEndian(std::uint32_t value, unsigned char* bytes)
{
    // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetLittleEndian(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
        | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Waits until `fd` is ready for `events` or the deadline has passed; false on a timeout or error.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The time left is worked out again on each pass, so a retry after EINTR does not restart
        // the full wait. Less than a millisecond left truncates to 0 and counts as expired.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poller{fd, events, 0};
        const int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return (poller.revents & events) != 0 || (poller.revents & POLLHUP) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace

void EncodeChannelMessage(const ChannelMessage& message, unsigned char (&bytes)[kChannelMessageSize])
{
    PutLittleEndian(message.number, bytes);
    PutLittleEndian(message.wParam, bytes + 4);
    PutLittleEndian(message.lParam, bytes + 8);
}

ChannelMessage DecodeChannelMessage(const unsigned char (&bytes)[kChannelMessageSize])
{
    return {GetLittleEndian(bytes), GetLittleEndian(bytes + 4), GetLittleEndian(bytes + 8)};
}

void EncodeChannelAnswer(std::uint32_t answer, unsigned char (&bytes)[kChannelAnswerSize])
{
    PutLittleEndian(answer, bytes);
}

std::optional<std::uint32_t> SendChannelMessage(
    const std::string& socketPath, const ChannelMessage& message, std::chrono::milliseconds timeout, bool* connected)
{
    // Stays false on every failure before the connection is made.
    if (connected)
        *connected = false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The same length rule as the listener: the path needs room for its terminating zero.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return std::nullopt;
    // A socket file that nobody listens on refuses at once; a listener whose queue is full is
    // waited for until the deadline.
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // On a non-blocking socket EINPROGRESS or EAGAIN means the connection is still pending.
        // POLLOUT signals that the attempt is over, and SO_ERROR tells whether it succeeded.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return std::nullopt;
        if (!WaitFor(socket.Get(), POLLOUT, deadline))
            return std::nullopt;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return std::nullopt;
    }
    if (connected)
        *connected = true;
    unsigned char bytes[kChannelMessageSize];
    EncodeChannelMessage(message, bytes);
    std::size_t sent = 0;
    // Sends may be partial, so the loop continues from where the last one stopped until all 12
    // bytes are out.
    while (sent < kChannelMessageSize) {
        // Never a SIGPIPE when the program goes away meanwhile.
        const ssize_t n = ::send(socket.Get(), bytes + sent, kChannelMessageSize - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitFor(socket.Get(), POLLOUT, deadline))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    unsigned char answer[kChannelAnswerSize];
    std::size_t received = 0;
    while (received < kChannelAnswerSize) {
        // The socket is non-blocking, so each recv waits first. A recv of 0 means the listener
        // closed without answering.
        if (!WaitFor(socket.Get(), POLLIN, deadline))
            return std::nullopt;
        const ssize_t n = ::recv(socket.Get(), answer + received, kChannelAnswerSize - received, 0);
        if (n > 0)
            received += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return std::nullopt;
    }
    // The four bytes are read back in the same little-endian order the listener's
    // EncodeChannelAnswer wrote them.
    return GetLittleEndian(answer);
}

}  // namespace tavrin::platform
