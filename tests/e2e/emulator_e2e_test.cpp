// The real libTolvex.so against a real tolvex-emu process.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "device/device_memory.h"
#include "device/device_report.h"
#include "lighting/lighting_defaults.h"
#include "model/default_key_block.h"
#include "support/child_process.h"
#include "support/emulator_process.h"
#include "support/temporary_folder.h"
#include "support/tolvex_library.h"

namespace tavrin::testing {
namespace {

using namespace std::chrono_literals;
using namespace tavrin::device;
using Bytes = std::vector<std::uint8_t>;

// Matches the link's 300 ms reply window seen in the device-link logs.
constexpr auto kReplyWindow = 300ms;

class EmulatorEndToEnd : public ::testing::Test {
protected:
    // The socket path is put in the environment before Init, so the library connects to this
    // emulator. Control and consumer reads are registered with separate tags so the recorder can
    // tell their notifications apart.
    void SetUp() override
    {
        library_ = TolvexLibrary::Load();
        ASSERT_TRUE(library_.Complete());
        ASSERT_TRUE(emulator_.Start(StartOptions())) << "tolvex-emu did not start";
        ::setenv("TOLVEX_EMULATOR", emulator_.SocketPath().c_str(), 1);
        NotificationRecorder::Clear();
        ASSERT_EQ(library_.Init(0), 1);
        control_ = Register(ControlSelector(), TOLVEX_TAG_CONTROL);
        consumer_ = Register(ConsumerSelector(), TOLVEX_TAG_CONSUMER);
    }

    // End is called only if the library loaded and has that function.
    void TearDown() override
    {
        if (library_.End)
            library_.End();
        ::unsetenv("TOLVEX_EMULATOR");
    }

    // Subclasses return command-line options for tolvex-emu here.
    virtual std::vector<std::string> StartOptions() { return {}; }

    // The key covers the selector, the callback and the tag, with no data. The handle stays 0 if
    // the library does not fill it in.
    std::uint32_t Register(const InterfaceSelector& selector, std::uint32_t tag)
    {
        std::uint32_t handle = 0;
        const auto key = TolvexRequestKey(&selector, NotificationRecorder::Callback, tag, nullptr, 0);
        EXPECT_EQ(library_.RequestAsyncRead(&selector, NotificationRecorder::Callback, tag, key, &handle), 1);
        return handle;
    }

    int DeviceCount()
    {
        const InterfaceSelector control = ControlSelector();
        return library_.RequestGetDeviceCount(
            &control, nullptr, 0, TolvexRequestKey(&control, nullptr, 0, nullptr, 0), nullptr);
    }

    // Builds a request with the given command, length and address, copies in the payload, and
    // seals it with the checksum over the report's bytes.
    static DeviceReport Request(
        std::uint8_t command, std::uint8_t length, std::uint16_t address, std::span<const std::uint8_t> payload = {})
    {
        DeviceReport report{};
        report.reportId = kReportId;
        report.command = command;
        report.length = length;
        report.SetAddress(address);
        std::copy(payload.begin(), payload.end(), report.payload);
        ComputeReportChecksum(ReportBytes(report));
        return report;
    }

    // Writes the request; true when queued.
    bool Send(const DeviceReport& request)
    {
        const InterfaceSelector control = ControlSelector();
        const auto bytes = ReportBytes(request);
        // The key is computed over the same 64 bytes that are written.
        const auto key = TolvexRequestKey(&control, nullptr, 0, bytes.data(), bytes.size());
        return library_.RequestWriteOne(&control, nullptr, 0, bytes.data(), 64, key, nullptr) > 0;
    }

    // The next control report from the keyboard after `seen` earlier ones, within `timeout`.
    std::optional<Bytes> NextReply(std::chrono::milliseconds timeout = kReplyWindow)
    {
        RecordedNotification found;
        const std::size_t skip = repliesSeen_;
        std::size_t index = 0;
        const bool arrived = NotificationRecorder::WaitFor(
            [&](const RecordedNotification& n) {
                return n.kind == TOLVEX_NOTIFY_DATA && n.tag == TOLVEX_TAG_CONTROL && index++ >= skip;
            },
            &found, timeout);
        if (!arrived)
            return std::nullopt;
        ++repliesSeen_;
        return found.bytes;
    }

    std::optional<Bytes> Exchange(const DeviceReport& request)
    {
        if (!Send(request))
            return std::nullopt;
        return NextReply();
    }

    // A chunked read or write over an area, as the program does it; returns the bytes read.
    Bytes Transfer(std::uint8_t command, std::size_t base, std::size_t count, const Bytes& source = {})
    {
        Bytes read(count);
        for (std::size_t offset = 0; offset < count; offset += kPayloadSize) {
            const auto length = static_cast<std::uint8_t>(std::min(kPayloadSize, count - offset));
            const std::span<const std::uint8_t> chunk
                = source.empty() ? std::span<const std::uint8_t>{} : std::span(source).subspan(offset, length);
            const auto reply = Exchange(Request(command, length, static_cast<std::uint16_t>(base + offset), chunk));
            EXPECT_TRUE(reply) << "no reply at offset " << offset;
            if (!reply)
                return {};
            EXPECT_EQ((*reply)[3], command);
            EXPECT_EQ((*reply)[7], 0) << "status at offset " << offset;
            std::copy_n(reply->begin() + 8, length, read.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        return read;
    }

    // Presence notifications carry 1 for plugged in and 0 for unplugged in their length field.
    bool WaitForPresence(std::uint32_t tag, std::uint32_t presence)
    {
        return NotificationRecorder::WaitFor([&](const RecordedNotification& n) {
            return n.kind == TOLVEX_NOTIFY_STATE && n.tag == tag && n.length == presence;
        });
    }

    TolvexLibrary library_;
    EmulatorProcess emulator_;
    std::uint32_t control_ = 0;
    std::uint32_t consumer_ = 0;
    std::size_t repliesSeen_ = 0;
};

// Byte i is seed + 7i, wrapped to 8 bits.
Bytes Pattern(std::size_t count, std::uint8_t seed)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// The info reply is checked at fixed offsets: macro units 0x80, and 19 in the modes entry at
// position 18. The base key map must equal the built-in default block.
TEST_F(EmulatorEndToEnd, EveryCommandRoundTrips)
{
    EXPECT_EQ(DeviceCount(), 1);
    const auto begin = Exchange(Request(CMD_BEGIN, 0, 0));
    ASSERT_TRUE(begin);
    EXPECT_EQ((*begin)[3], CMD_BEGIN);

    const auto info = Exchange(Request(CMD_READ_INFO, 46, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[8 + kDeviceInfoMacroUnitsOffset], 0x80);
    EXPECT_EQ((*info)[8 + kDeviceInfoModesOffset + 18], 19);

    const auto& defaultBlock = model::BuiltInDefaultKeyBlock();
    EXPECT_EQ(Transfer(CMD_READ_BASE_KEYMAP, 0, kKeyBlockSize), Bytes(defaultBlock.begin(), defaultBlock.end()));

    struct Area {
        const char* name;
        std::uint8_t write, read;
        std::size_t base, count;
    };
    // Bank 2 is at 2 × kKeyBlockSize. The macro area takes 1000 bytes, which is 18 chunks. Each
    // area gets its own seed, so the bytes of one area cannot pass for those of another.
    const Area areas[] = {
        {"lighting record of profile 2", CMD_WRITE_SETTINGS, CMD_READ_SETTINGS, 70 + 3, 32},
        {"key map bank 2", CMD_WRITE_KEYMAP, CMD_READ_KEYMAP, 2 * kKeyBlockSize, kKeyBlockSize},
        {"macro block", CMD_WRITE_MACROS, CMD_READ_MACROS, 0, 1000},
        {"colours of profile 1", CMD_WRITE_KEY_COLOURS, CMD_READ_KEY_COLOURS, 512, 432},
    };
    std::uint8_t seed = 1;
    for (const Area& area : areas) {
        SCOPED_TRACE(area.name);
        const Bytes written = Pattern(area.count, seed++);
        Transfer(area.write, area.base, area.count, written);
        EXPECT_EQ(Transfer(area.read, area.base, area.count), written);
    }
    const auto end = Exchange(Request(CMD_END, 0, 0));
    ASSERT_TRUE(end);
    EXPECT_EQ((*end)[7], 0);

    const std::string dump = emulator_.Control("dump");
    // Round trips through all these areas leave the bank status at its factory value.
    EXPECT_NE(dump.find("\"bank_status\": \"0502\""), std::string::npos) << dump.substr(0, 200);
}

TEST_F(EmulatorEndToEnd, MemorySurvivesARestartAndTheLibraryReconnects)
{
    const Bytes record = Pattern(32, 9);
    Transfer(CMD_WRITE_SETTINGS, 35 + 3, 32, record);
    // Kill gives the emulator no chance to save on exit. The control interface must then report
    // absence before the device count drops to 0.
    emulator_.Kill();  // no chance to save on the way out: the state must already be on disk
    ASSERT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 0));
    EXPECT_EQ(DeviceCount(), 0);

    ASSERT_TRUE(emulator_.Start());
    ASSERT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 1));
    EXPECT_EQ(DeviceCount(), 1);
    // After the restart the record reads back as written, and it is read through the library's
    // existing registration.
    EXPECT_EQ(Transfer(CMD_READ_SETTINGS, 35 + 3, 32), record);
}

TEST_F(EmulatorEndToEnd, PlugAndUnplugReachEveryRegistrationWithThePresence)
{
    EXPECT_EQ(emulator_.Control("unplug"), "unplugged\n");
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 0));
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONSUMER, 0));
    EXPECT_EQ(DeviceCount(), 0);
    // Unplugging takes the device count to 0, and the library then refuses to queue any write.
    EXPECT_FALSE(Send(Request(CMD_BEGIN, 0, 0))) << "nothing is queued for an unplugged keyboard";

    emulator_.Control("plug");
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 1));
    EXPECT_EQ(DeviceCount(), 1);
    EXPECT_TRUE(Exchange(Request(CMD_BEGIN, 0, 0)));
}

// Each control command must reach the consumer registration with its code in the first two bytes,
// low byte first. The callback has to run on a thread other than the test's.
TEST_F(EmulatorEndToEnd, EachConsumerCodeReachesTheCallback)
{
    struct Case {
        std::string command;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"bank", 0x02FF},
        {"gkey 1", 0x0301},  // the factory bank status is in the first bank
        {"gkey 9", 0x0309},
        {"lighting", 0x0401},
        {"profile 2", 0x0402},
        {"reload", 0x0403},
        {"play on", 0x1811},
        {"play off", 0x1810},
        {"consumer 0x1801", 0x1801},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.command);
        int exitCode = -1;
        emulator_.Control(item.command, &exitCode);
        EXPECT_EQ(exitCode, 0);
        RecordedNotification found;
        ASSERT_TRUE(NotificationRecorder::WaitFor(
            [&](const RecordedNotification& n) {
                return n.tag == TOLVEX_TAG_CONSUMER && n.kind == TOLVEX_NOTIFY_DATA && n.bytes.size() >= 2
                    && (n.bytes[0] | n.bytes[1] << 8) == item.code;
            },
            &found));
        EXPECT_NE(found.thread, std::this_thread::get_id());
    }
    // "profile 2" set the keyboard's active-profile byte.
    const auto settings = Exchange(Request(CMD_READ_SETTINGS, 56, 0));
    ASSERT_TRUE(settings);
    // The "profile 2" command above set this byte.
    EXPECT_EQ((*settings)[8 + kActiveProfileAddress], 2);
}

// A status write sets bank status 0503, which the dump shows once the request is deleted. A status
// get returns 2 bytes, with 0x03 in the second. In that bank, G key 3 sends 0x1303, which is the
// second bank's code in the consumer-code test. Keys 0 and 10, a missing number and a non-number
// each give a nonzero exit code.
TEST_F(EmulatorEndToEnd, BankStatusWritesAreKeptAndReadBack)
{
    const InterfaceSelector status = KeyStatusSelector();
    const std::uint8_t bank1[] = {0x05, 0x03};
    std::uint32_t handle = 0;
    const auto key = TolvexRequestKey(&status, NotificationRecorder::Callback, TOLVEX_TAG_KEY_STATUS, bank1, 2);
    ASSERT_EQ(library_.RequestStatusWrite(
                  &status, NotificationRecorder::Callback, TOLVEX_TAG_KEY_STATUS, bank1, 2, key, &handle),
        1);
    EXPECT_TRUE(
        NotificationRecorder::WaitFor([](const RecordedNotification& n) { return n.tag == TOLVEX_TAG_KEY_STATUS; }));
    EXPECT_EQ(library_.DeleteRequestFromUnitId(handle), 1);
    EXPECT_NE(emulator_.Control("dump").find("\"bank_status\": \"0503\""), std::string::npos);

    std::uint8_t buffer[2] = {0x05, 0x00};
    EXPECT_EQ(library_.RequestStatusGet(
                  &status, nullptr, 0, buffer, 2, TolvexRequestKey(&status, nullptr, 0, nullptr, 0), nullptr),
        2);
    EXPECT_EQ(buffer[1], 0x03);

    // In the second bank a G key sends the second bank's code; a G key that is not one is refused.
    int exitCode = -1;
    EXPECT_EQ(emulator_.Control("gkey 3", &exitCode), "sent consumer code 0x1303\n");
    EXPECT_EQ(exitCode, 0);
    for (const char* wrong : {"gkey 0", "gkey 10", "gkey", "gkey x"}) {
        emulator_.Control(wrong, &exitCode);
        EXPECT_NE(exitCode, 0) << wrong;
    }
}

TEST_F(EmulatorEndToEnd, WrongRequestKeyIsRefusedAndNothingIsSent)
{
    const InterfaceSelector control = ControlSelector();
    const DeviceReport request = Request(CMD_WRITE_SETTINGS, 1, 3, Bytes{9});
    const auto bytes = ReportBytes(request);
    const auto key = TolvexRequestKey(&control, nullptr, 0, bytes.data(), bytes.size());
    // Flipping one bit of the key makes the library return 0. No reply comes within 100 ms, and
    // the emulator reports that it has answered no requests.
    EXPECT_EQ(library_.RequestWriteOne(&control, nullptr, 0, bytes.data(), 64, key ^ 1, nullptr), 0);
    EXPECT_FALSE(NextReply(100ms));
    EXPECT_NE(emulator_.Control("status").find("requests answered: 0"), std::string::npos);
}

TEST_F(EmulatorEndToEnd, FaultsBehaveAsNamed)
{
    // Dropped: the request is carried out, its reply never comes; the next one is answered.
    emulator_.Control("fault drop 1");
    EXPECT_FALSE(Exchange(Request(CMD_WRITE_SETTINGS, 1, 4, Bytes{7})));
    const auto read = Exchange(Request(CMD_READ_SETTINGS, 1, 4));
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[8], 7);

    struct Case {
        const char* fault;
        std::uint8_t status;
    };
    // Each status fault applies to the next two requests, and the third request gets status 0
    // again.
    for (const Case& item : {Case{"ff", 0xFF}, Case{"fe", 0xFE}}) {
        SCOPED_TRACE(item.fault);
        emulator_.Control(std::string("fault ") + item.fault + " 2");
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto reply = Exchange(Request(CMD_BEGIN, 0, 0));
            ASSERT_TRUE(reply);
            EXPECT_EQ((*reply)[7], item.status);
        }
        const auto recovered = Exchange(Request(CMD_BEGIN, 0, 0));
        ASSERT_TRUE(recovered);
        EXPECT_EQ((*recovered)[7], 0);
    }

    emulator_.Control("fault echo 1");
    const auto echoed = Exchange(Request(CMD_END, 0, 0));
    ASSERT_TRUE(echoed);
    EXPECT_NE((*echoed)[3], CMD_END);

    // 400000 µs is 400 ms, which is longer than one 300 ms window. So the first wait misses the
    // reply and the second catches it.
    emulator_.Control("fault delay 400000 1");
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(Request(CMD_BEGIN, 0, 0)));
    EXPECT_FALSE(NextReply(kReplyWindow)) << "later than one reply window";
    EXPECT_TRUE(NextReply(2000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 400ms);

    // Two requests are answered before the keyboard unplugs itself.
    emulator_.Control("fault unplug-after 2");
    EXPECT_TRUE(Exchange(Request(CMD_BEGIN, 0, 0)));
    EXPECT_TRUE(Exchange(Request(CMD_END, 0, 0)));
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 0));
    EXPECT_EQ(DeviceCount(), 0);
}

// Each input goes over its own connection, which is then closed. MSG_NOSIGNAL keeps the test from
// being killed by SIGPIPE if the emulator has already closed its end. Afterwards both the control
// socket and the library's own connection must still work.
TEST_F(EmulatorEndToEnd, EmulatorSurvivesGarbageOnItsSocket)
{
    const std::vector<Bytes> inputs = {
        {},                                                            // connect and vanish
        {0x01, 0x02},                                                  // a short header
        Bytes(64, 0xEE),                                               // garbage
        {0xFF, 0xFF, 0xFF, 0x7F, 0x02, 0x00, 0, 0, 0, 0, 0, 0},        // a huge length
        {8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9},  // a hello of a foreign version
        {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0},                          // a write before hello
    };
    for (const Bytes& input : inputs) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", emulator_.SocketPath().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (!input.empty())
            ::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    int exitCode = -1;
    emulator_.Control("status", &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(Exchange(Request(CMD_BEGIN, 0, 0))) << "the library's own connection still works";
}

// A keyboard that answers every request 20 ms after it came in.
// A second host, libTolvex.so in a process of its own (tolvex_peer), on the same emulator.
TEST_F(EmulatorEndToEnd, RepliesReachEveryHostAndTheBracketLogShowsTheirInterleaving)
{
    const TemporaryFolder folder;
    const std::map<std::string, std::string> environment = {{"TOLVEX_EMULATOR", emulator_.SocketPath()}};
    // Turns bytes into lowercase hex, two digits per byte, for matching the peer's "report" output
    // lines.
    const auto hex = [](const Bytes& bytes) {
        std::string text;
        for (const std::uint8_t byte : bytes)
            text += "0123456789abcdef"[byte >> 4] + std::string(1, "0123456789abcdef"[byte & 15]);
        return text;
    };

    // A memory dump taken before any bracket. It is compared again at the end.
    const std::string memory = emulator_.MemoryDump();
    ASSERT_EQ(memory.find("brackets"), std::string::npos);
    ASSERT_NE(memory.find("\"bank_status\""), std::string::npos);

    // The reply to this host's request reaches the other as an input report too.
    ChildProcess listener;
    ASSERT_TRUE(listener.Start(BinaryFolder() + "/tolvex_peer", {"listen"}, environment, folder.File("listener")));
    ASSERT_TRUE(listener.WaitForOutput("ready", 5000ms)) << listener.Output();
    const auto info = Exchange(Request(CMD_READ_INFO, 56, 0));
    ASSERT_TRUE(info);
    EXPECT_TRUE(listener.WaitForOutput("report " + hex(*info), 3000ms)) << listener.Output();
    listener.Signal(SIGTERM);
    // The listener must print this host's reply as an input report of its own.
    EXPECT_EQ(emulator_.Brackets(), EmulatorBrackets{}) << "a read outside any bracket is nothing to log";

    // This host opens a bracket; the other reads inside it (a foreign request, whose reply reaches
    // this host too); this host begins again (nested) and ends twice (the second outside).
    ASSERT_TRUE(Exchange(Request(CMD_BEGIN, 0, 0)));
    ChildProcess reader;
    ASSERT_TRUE(reader.Start(BinaryFolder() + "/tolvex_peer", {"send", "info"}, environment, folder.File("reader")));
    EXPECT_EQ(reader.WaitForExit(5000ms), 0) << reader.Output();
    const auto theirs = NextReply(3000ms);
    ASSERT_TRUE(theirs);
    EXPECT_EQ((*theirs)[3], CMD_READ_INFO);
    for (const std::uint8_t command : {CMD_BEGIN, CMD_END, CMD_END})
        ASSERT_TRUE(Exchange(Request(command, 0, 0)));
    const auto brackets = emulator_.Brackets();
    ASSERT_TRUE(brackets) << emulator_.Control("dump").substr(0, 100);
    // The expected bracket log for that sequence, compared as a whole.
    EXPECT_EQ(*brackets, (EmulatorBrackets{2, 2, 1, 1, 1, false}));
    EXPECT_TRUE(brackets->Interleaved());
    EXPECT_EQ(emulator_.MemoryDump(), memory) << "brackets and reads change no memory";

    // After the reset, the bracket log is empty again.
    EXPECT_EQ(emulator_.Control("brackets reset"), "bracket log cleared\n");
    EXPECT_EQ(emulator_.Brackets(), EmulatorBrackets{});
}

class LatencyEndToEnd : public EmulatorEndToEnd {
protected:
    static constexpr auto kLatency = 20ms;
    // 20000 µs is the 20 ms in kLatency.
    std::vector<std::string> StartOptions() override { return {"--latency-us", "20000"}; }
};

TEST_F(LatencyEndToEnd, AReplyComesNoSoonerThanTheLatencyAndStillAnswersItsRequest)
{
    EXPECT_NE(emulator_.Control("status").find("reply latency: 20000 us"), std::string::npos);
    for (const std::uint8_t command : {CMD_BEGIN, CMD_READ_INFO, CMD_END}) {
        SCOPED_TRACE(static_cast<int>(command));
        const auto sent = std::chrono::steady_clock::now();
        const auto reply = Exchange(Request(command, command == CMD_READ_INFO ? 46 : 0, 0));
        const auto took = std::chrono::steady_clock::now() - sent;
        ASSERT_TRUE(reply);
        EXPECT_GE(took, kLatency);
        EXPECT_EQ((*reply)[3], command);
        EXPECT_EQ((*reply)[7], 0);
    }
}

// All 24 requests are sent before any reply is read. Each reply must echo the address of the
// request in its turn, from bytes 5 and 6. Only the first reply is timed against the latency. A
// further wait of 100 ms shows that no extra reply comes.
TEST_F(LatencyEndToEnd, RepliesToRequestsSentTogetherComeInTheirOrder)
{
    constexpr std::uint16_t kRequests = 24;
    const auto sent = std::chrono::steady_clock::now();
    for (std::uint16_t address = 0; address < kRequests; ++address)
        ASSERT_TRUE(Send(Request(CMD_READ_SETTINGS, 1, address)));
    for (std::uint16_t address = 0; address < kRequests; ++address) {
        const auto reply = NextReply(2000ms);
        ASSERT_TRUE(reply) << "reply " << address;
        EXPECT_EQ((*reply)[3], CMD_READ_SETTINGS);
        EXPECT_EQ((*reply)[5] | (*reply)[6] << 8, address) << "reply " << address;
        if (address == 0) {
            EXPECT_GE(std::chrono::steady_clock::now() - sent, kLatency);
        }
    }
    EXPECT_FALSE(NextReply(100ms)) << "one reply for each request";
    EXPECT_NE(emulator_.Control("status").find("requests answered: 24"), std::string::npos);
}

TEST_F(LatencyEndToEnd, AnUnplugAfterARequestWaitsForItsReply)
{
    // The keyboard unplugs after one request, but only after that request's reply has gone out.
    emulator_.Control("fault unplug-after 1");
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(Request(CMD_BEGIN, 0, 0)));
    const auto reply = NextReply(2000ms);
    ASSERT_TRUE(reply) << "the keyboard answers before it goes";
    EXPECT_GE(std::chrono::steady_clock::now() - sent, kLatency);
    EXPECT_EQ((*reply)[3], CMD_BEGIN);
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 0));
    EXPECT_EQ(DeviceCount(), 0);
}

// A keyboard slow enough for the control socket to be used while a reply is on its way.
class SlowReplyEndToEnd : public EmulatorEndToEnd {
protected:
    static constexpr auto kLatency = 400ms;
    // 400 ms is longer than a 300 ms reply window, which leaves time to use the control socket
    // while a reply is pending.
    std::vector<std::string> StartOptions() override { return {"--latency-us", "400000"}; }

    // Where the first notification that `match` picks stands among all recorded so far.
    static std::optional<std::size_t> PositionOf(const std::function<bool(const RecordedNotification&)>& match)
    {
        const auto recorded = NotificationRecorder::Snapshot();
        const auto found = std::find_if(recorded.begin(), recorded.end(), match);
        return found == recorded.end() ? std::nullopt : std::optional(found - recorded.begin());
    }
};

TEST_F(SlowReplyEndToEnd, CommandsAreServedWhileAReplyIsPendingAndAnUnplugDropsIt)
{
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(Send(Request(CMD_BEGIN, 0, 0)));
    int exitCode = -1;
    // The dump and the bank key are served while the begin reply is still pending. The recorded
    // order below shows that the bank key's notification came before the reply.
    EXPECT_NE(emulator_.Control("dump", &exitCode).find("bank_status"), std::string::npos);
    EXPECT_EQ(exitCode, 0);
    emulator_.Control("bank");
    const auto reply = NextReply(3000ms);
    ASSERT_TRUE(reply);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, kLatency);
    EXPECT_EQ((*reply)[3], CMD_BEGIN);
    const auto bankKey = PositionOf([](const RecordedNotification& n) {
        return n.tag == TOLVEX_TAG_CONSUMER && n.kind == TOLVEX_NOTIFY_DATA && n.bytes.size() >= 2
            && (n.bytes[0] | n.bytes[1] << 8) == 0x02FF;
    });
    const auto answer = PositionOf(
        [](const RecordedNotification& n) { return n.tag == TOLVEX_TAG_CONTROL && n.kind == TOLVEX_NOTIFY_DATA; });
    ASSERT_TRUE(bankKey && answer);
    EXPECT_LT(*bankKey, *answer) << "the bank key was sent while the reply waited";

    // Unplugged and plugged back in before the reply was due: the reply went with the cable and
    // does not come from the keyboard plugged in again.
    ASSERT_TRUE(Send(Request(CMD_END, 0, 0)));
    EXPECT_EQ(emulator_.Control("unplug"), "unplugged\n");
    EXPECT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 0));
    emulator_.Control("plug");
    ASSERT_TRUE(WaitForPresence(TOLVEX_TAG_CONTROL, 1));
    // The end reply, still pending when the cable was pulled, must not come even after a full
    // latency plus one window.
    EXPECT_FALSE(NextReply(kLatency + 300ms));
    ASSERT_TRUE(Send(Request(CMD_READ_SETTINGS, 1, 7)));
    const auto fresh = NextReply(3000ms);
    ASSERT_TRUE(fresh);
    EXPECT_EQ((*fresh)[3], CMD_READ_SETTINGS);
    EXPECT_EQ((*fresh)[5], 7);
}

TEST(EmulatorOptions, ABadLatencyIsRefusedAndNothingStarts)
{
    TemporaryFolder folder;
    const std::string socket = folder.File("emu.sock");
    // Each value is either negative, not a whole number, empty, has a unit, is above 10000000, is
    // too large to parse, or carries a sign. Each one must give exit code 2 and the usage message,
    // and no socket file may appear.
    for (const std::string value : {"-1", "abc", "''", "1.5", "20ms", "10000001", "99999999999999999999", "+5"}) {
        SCOPED_TRACE(value);
        int exitCode = -1;
        const std::string said = RunCommand(
            BinaryFolder() + "/tolvex-emu --socket '" + socket + "' --latency-us " + value + " 2>&1", &exitCode);
        EXPECT_EQ(exitCode, 2);
        EXPECT_NE(said.find("--latency-us takes a whole number of microseconds from 0 to 10000000"), std::string::npos)
            << said;
        EXPECT_FALSE(std::filesystem::exists(socket));
    }
    int exitCode = -1;
    // --latency-us given with no value is refused the same way.
    RunCommand(BinaryFolder() + "/tolvex-emu --socket '" + socket + "' --latency-us 2>&1", &exitCode);
    EXPECT_EQ(exitCode, 2) << "a missing value";
}

class CorruptStateEndToEnd : public EmulatorEndToEnd {
protected:
    std::vector<std::string> StartOptions() override
    {
        // Writes a truncated state file before the emulator starts, so it must fall back to
        // factory state plus these options.
        std::ofstream(emulator_.StatePath()) << "{\"info\": \"45\"";
        return {"--macro-units", "4", "--modes", "1-10"};
    }
};

// Macro units read back as 4. The modes list reads 10 at position 9 and 0 at position 10, which
// fits 1-10 filling positions 0 to 9. The lighting record at 3 equals the default record.
TEST_F(CorruptStateEndToEnd, CorruptStateFileIsReplacedByFactoryStateWithTheOptionsApplied)
{
    const auto info = Exchange(Request(CMD_READ_INFO, 46, 0));
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)[8 + kDeviceInfoMacroUnitsOffset], 4);
    EXPECT_EQ((*info)[8 + kDeviceInfoModesOffset + 9], 10);
    EXPECT_EQ((*info)[8 + kDeviceInfoModesOffset + 10], 0);
    const auto& record = lighting::DefaultLightingRecord();
    EXPECT_EQ(Transfer(CMD_READ_SETTINGS, 3, 32), Bytes(record.begin(), record.end()));
    // The macro area is 512 bytes now.
    const auto outside = Exchange(Request(CMD_WRITE_MACROS, 56, 512 - 55, Pattern(56, 0)));
    ASSERT_TRUE(outside);
    EXPECT_EQ((*outside)[7], 0xFE);
    std::ifstream saved(emulator_.StatePath());
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"bank_status\": \"0502\""), std::string::npos) << "the file holds factory state again";
}

}  // namespace
}  // namespace tavrin::testing
