// The listening side of the single-instance channel, without Qt: a local stream socket that only
// the user can reach, and its connections, each of which brings one message and takes one answer.
// Everything is non-blocking; the caller waits for the descriptors to become readable.
#pragma once

#include <cstdint>
#include <string>

#include "platform/instance_notice.h"

namespace tavrin::platform {

class ChannelListener {
public:
    ChannelListener() = default;
    ~ChannelListener() { Close(); }
    ChannelListener(const ChannelListener&) = delete;
    ChannelListener& operator=(const ChannelListener&) = delete;

    // Listens on `socketPath`, replacing a socket file left behind by an instance that crashed
    // (the caller holds the instance lock). False, with `error` set, otherwise.
    bool Listen(const std::string& socketPath, std::string& error);
    // Stops listening and removes the socket file.
    void Close();
    // Readable while a connection waits; -1 while not listening.
    int Descriptor() const { return fd_; }
    // The next waiting connection's descriptor, or -1 when none waits.
    int Accept();

private:
    int fd_ = -1;
    std::string path_;
};

// One connection, from its first byte to its answer. Owns the descriptor.
class ChannelConnection {
public:
    explicit ChannelConnection(int fd)
        : fd_(fd)
    {
    }
    ~ChannelConnection();
    ChannelConnection(const ChannelConnection&) = delete;
    ChannelConnection& operator=(const ChannelConnection&) = delete;

    enum class Progress { Waiting, Complete, Closed };
    int Descriptor() const { return fd_; }
    // Reads what has come: the message is complete, more must come, or the sender left (or sent
    // something broken) before it was whole. Bytes after the message are not read.
    Progress ReadMore();
    // Valid once complete.
    ChannelMessage Message() const { return DecodeChannelMessage(bytes_); }
    // Sends the answer if the sender still waits; never blocks.
    void Answer(std::uint32_t answer);

private:
    int fd_;
    unsigned char bytes_[kChannelMessageSize] = {};
    std::size_t received_ = 0;
};

}  // namespace tavrin::platform
