// The sending side of the running program's single-instance channel, without Qt: one message of
// three little-endian numbers (number, two parameters) to the local socket the program listens on,
// answered by one number. For tools that tell the program something and must never wait long for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::platform {

struct ChannelMessage {
    std::uint32_t number = 0;
    std::uint32_t wParam = 0;
    std::uint32_t lParam = 0;
};

inline constexpr std::size_t kChannelMessageSize = 12;
inline constexpr std::size_t kChannelAnswerSize = 4;

void EncodeChannelMessage(const ChannelMessage& message, unsigned char (&bytes)[kChannelMessageSize]);
ChannelMessage DecodeChannelMessage(const unsigned char (&bytes)[kChannelMessageSize]);
void EncodeChannelAnswer(std::uint32_t answer, unsigned char (&bytes)[kChannelAnswerSize]);

// Sends `message` to the program listening on `socketPath` and waits for its answer until
// `timeout` has passed in all. Nothing when no program listens there, the socket cannot be reached
// or no answer came in time; `connected`, when given, tells whether a program was reached.
std::optional<std::uint32_t> SendChannelMessage(const std::string& socketPath, const ChannelMessage& message,
    std::chrono::milliseconds timeout, bool* connected = nullptr);

}  // namespace tavrin::platform
