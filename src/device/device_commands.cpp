/*
 * Turns keyboard operations into 64-byte requests and checks their replies. Single builds one
 * zeroed report per request. Transfer reuses one report to walk a block in 56-byte chunks at
 * rising addresses. Both go through Send, which fills in the checksum, hands the report to the
 * link, and checks the reply's status byte and length before copying its payload out. Bank,
 * profile and LED numbers become the 16-bit address of each request.
 */
#include "device/device_commands.h"

#include <algorithm>

#include "device/result_codes.h"

namespace tavrin::device {
namespace {

// A bank counts from 0; negatives and kProfileCount itself are refused before any request is
// built.
bool ValidBank(int bank)
{
    return bank >= 0 && bank < static_cast<int>(kProfileCount);
}

}  // namespace

int DeviceCommands::Send(DeviceReport& frame, std::span<std::uint8_t> replyPayload, std::size_t copyCount)
{
    // The checksum is computed last, over the finished frame, so every field set before this call
    // is covered by it.
    ComputeReportChecksum(ReportBytes(frame));
    std::array<std::uint8_t, kReportSize> reply{};
    std::uint32_t copied = 0;
    const int result = link_.ExchangeReport(ReportBytes(frame), reply, copied);
    // The link can return Ok with an error status after its last attempt; the byte-7 checks below
    // turn that into a status result.
    if (result != kDeviceOk)
        return result;
    // Only the bytes that arrived count: the buffer past them may hold an earlier attempt's reply.
    constexpr std::size_t kPayloadOffset = 8;
    if (copied < kPayloadOffset)
        return kDeviceNoReply;  // too short to carry its status
    if (reply[7] == kStatusDeviceError)
        return kDeviceStatusError;
    if (reply[7] == kStatusOutOfRange)
        return kDeviceStatusRange;
    // The copy is bounded three ways. For example, copyCount 8 into a 56-byte span copies 8 bytes.
    // A 20-byte reply carries 12 payload bytes, so asking for 16 fails.
    const std::size_t wanted = std::min({copyCount, replyPayload.size(), kPayloadSize});
    // copied is at least 8 here, so the subtraction cannot wrap.
    if (copied - kPayloadOffset < wanted)
        return kDeviceNoReply;  // the reply does not carry the bytes asked for
    std::copy_n(reply.begin() + kPayloadOffset, wanted, replyPayload.begin());
    return kDeviceOk;
}

// Each request starts from a zeroed frame, so payload bytes past those given go out as zeros. A
// payload longer than 56 bytes is cut, and the reply payload read is as long as replyPayload.
int DeviceCommands::Single(std::uint8_t command, std::uint8_t length, std::uint16_t address,
    std::span<const std::uint8_t> payload, std::span<std::uint8_t> replyPayload)
{
    DeviceReport frame{};
    frame.reportId = kReportId;
    frame.command = command;
    frame.length = length;
    frame.SetAddress(address);
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize), frame.payload);
    return Send(frame, replyPayload, replyPayload.size());
}

int DeviceCommands::Transfer(std::uint8_t command, std::uint32_t baseAddress, std::span<const std::uint8_t> source,
    std::span<std::uint8_t> destination, std::size_t count)
{
    // Cleared once: bytes past a shorter last chunk keep what the chunk before carried there, and
    // count in the checksum, as the keyboard expects.
    DeviceReport frame{};
    frame.reportId = kReportId;
    // A count of 120 goes out as 56, 56 and 8 bytes, at base, base+56 and base+112.
    for (std::size_t offset = 0; offset < count; offset += kPayloadSize) {
        // A read (the key maps, the macro block) is only ever a read: ending it halfway leaves the
        // keyboard as it was.
        if (!destination.empty() && link_.ReadsAbandoned())
            return kDeviceAbsent;
        const std::size_t length = std::min(kPayloadSize, count - offset);
        frame.command = command;
        frame.length = static_cast<std::uint8_t>(length);
        // The address is cut to 16 bits, so base plus offset must stay below 0x10000.
        frame.SetAddress(static_cast<std::uint16_t>(baseAddress + offset));
        frame.status = 0;
        if (!source.empty())
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(offset), length, frame.payload);
        // An empty destination marks a write. A read's chunk lands at the same offset in the
        // destination as it has in the block.
        const auto target = destination.empty() ? destination : destination.subspan(offset, length);
        // Only length bytes are asked of the reply, so a short last chunk needs only the bytes it
        // carries.
        const int result = Send(frame, target, length);
        if (result != kDeviceOk)
            return result;
    }
    return kDeviceOk;
}

int DeviceCommands::DeviceBegin()
{
    return Single(CMD_BEGIN, 0, 0);
}

int DeviceCommands::DeviceEnd()
{
    // The pause comes before the end request is built and sent.
    link_.Timer().Sleep(kEndPause);
    return Single(CMD_END, 0, 0);
}

int DeviceCommands::ReadDeviceInfo(std::span<std::uint8_t, kDeviceInfoSize> destination)
{
    // The request asks for kDeviceInfoSize bytes, and the same number is copied out of the reply.
    return Single(CMD_READ_INFO, kDeviceInfoSize, 0, {}, destination);
}

int DeviceCommands::ReadSettings(
    std::span<std::uint8_t, kPayloadSize> destination, std::uint8_t length, std::uint16_t address)
{
    return Single(CMD_READ_SETTINGS, length, address, {}, destination);
}

int DeviceCommands::WriteSettings(std::span<const std::uint8_t> bytes, std::uint16_t address)
{
    // Settings longer than 56 bytes are cut: 60 bytes send the first 56, with length 56.
    const auto length = static_cast<std::uint8_t>(std::min(bytes.size(), kPayloadSize));
    return Single(CMD_WRITE_SETTINGS, length, address, bytes.first(length));
}

int DeviceCommands::ReadKeyMapBank(std::span<std::uint8_t, kKeyBlockSize> destination, int bank)
{
    if (!ValidBank(bank))
        return kDeviceBadBank;
    // Each bank's key map starts kKeyBlockSize bytes after the previous one, so bank 1 starts at
    // kKeyBlockSize.
    return Transfer(CMD_READ_KEYMAP, static_cast<std::uint32_t>(bank) * kKeyBlockSize, {}, destination, kKeyBlockSize);
}

int DeviceCommands::WriteKeyMapBank(std::span<const std::uint8_t, kKeyBlockSize> bytes, int bank)
{
    if (!ValidBank(bank))
        return kDeviceBadBank;
    return Transfer(CMD_WRITE_KEYMAP, static_cast<std::uint32_t>(bank) * kKeyBlockSize, bytes, {}, kKeyBlockSize);
}

int DeviceCommands::ReadMacroArea(std::span<std::uint8_t> destination)
{
    // The cap of 0xFFFF keeps every chunk's address within 16 bits. Bytes of a larger destination
    // past the cap are left untouched.
    return Transfer(CMD_READ_MACROS, 0, {}, destination, std::min<std::size_t>(destination.size(), 0xFFFF));
}

int DeviceCommands::WriteMacroArea(std::span<const std::uint8_t> bytes)
{
    return Transfer(CMD_WRITE_MACROS, 0, bytes, {}, std::min<std::size_t>(bytes.size(), 0xFFFF));
}

int DeviceCommands::ReadBaseKeyMap(std::span<std::uint8_t, kKeyBlockSize> destination)
{
    return Transfer(CMD_READ_BASE_KEYMAP, 0, {}, destination, kKeyBlockSize);
}

int DeviceCommands::ReadKeyColours(
    std::span<std::uint8_t, kPayloadSize> destination, std::uint8_t length, int firstLed, int profile)
{
    // Each LED takes three bytes within its profile's slot: LED 2 of profile 1 starts at
    // kColourSlotSize + 6.
    const auto address = static_cast<std::uint16_t>(profile * kColourSlotSize + firstLed * 3);
    return Single(CMD_READ_KEY_COLOURS, length, address, {}, destination);
}

int DeviceCommands::WriteKeyColours(std::span<const std::uint8_t> bytes, int firstLed, int profile)
{
    // The length is cut as in WriteSettings, so the length field matches the bytes sent.
    const auto length = static_cast<std::uint8_t>(std::min(bytes.size(), kPayloadSize));
    const auto address = static_cast<std::uint16_t>(profile * kColourSlotSize + firstLed * 3);
    return Single(CMD_WRITE_KEY_COLOURS, length, address, bytes.first(length));
}

}  // namespace tavrin::device
