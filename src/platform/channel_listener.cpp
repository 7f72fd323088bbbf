/*
 * The listening side of the channel. Listen binds a non-blocking local socket that only the user
 * may reach. Accept hands out the connections waiting on it. Each ChannelConnection collects its
 * fixed-size message over as many ReadMore calls as the data needs, then sends back one Answer.
 * Close runs from Listen and from the destructor, and removes the socket file.
 */
#include "platform/channel_listener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrin::platform {

bool ChannelListener::Listen(const std::string& socketPath, std::string& error)
{
    // A second Listen neither leaks the old descriptor nor keeps its socket file.
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, which the zeroed address provides, so
    // a path exactly as long as sun_path is refused.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        error = "the socket path is empty or too long";
        return false;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::unlink(socketPath.c_str());
    // Only the user may connect: the mode is set before anyone can (listen comes after).
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(socketPath.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // These are set only on success, so Close after a failed Listen does nothing.
    fd_ = fd;
    path_ = socketPath;
    return true;
}

void ChannelListener::Close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    ::unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
}

int ChannelListener::Accept()
{
    if (fd_ < 0)
        return -1;
    for (;;) {
        // Connections are non-blocking too, so ReadMore can return Waiting instead of stalling the
        // caller. When none waits, accept fails with EAGAIN and -1 comes back.
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection >= 0 || errno != EINTR)
            return connection;
    }
}

ChannelConnection::~ChannelConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ChannelConnection::Progress ChannelConnection::ReadMore()
{
    // After 5 bytes and then EAGAIN, this returns Waiting with received_ at 5, and the next call
    // asks only for the remaining 7. A recv of 0 means the sender closed before the message was
    // whole.
    while (received_ < kChannelMessageSize) {
        const ssize_t n = ::recv(fd_, bytes_ + received_, kChannelMessageSize - received_, 0);
        if (n > 0)
            received_ += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Progress::Waiting;
        else
            return Progress::Closed;
    }
    return Progress::Complete;
}

void ChannelConnection::Answer(std::uint32_t answer)
{
    unsigned char bytes[kChannelAnswerSize];
    EncodeChannelAnswer(answer, bytes);
    // Four bytes always fit a new connection's buffer; a sender that left gets nothing, and no
    // SIGPIPE comes of it.
    [[maybe_unused]] const ssize_t sent = ::send(fd_, bytes, sizeof bytes, MSG_NOSIGNAL);
}

}  // namespace tavrin::platform
