// The command set's request sequences and results against the fake keyboard.
#include "device/device_commands.h"

#include <gtest/gtest.h>

#include "device/result_codes.h"
#include "fake_keyboard.h"

namespace tavrin::device {
namespace {

using testing::Answer;

// One request as the fake keyboard received it: the command byte, the length byte and the two
// address bytes joined low byte first. The defaulted equality lets a whole sequence of requests be
// compared with one EXPECT_EQ.
struct Sent {
    std::uint8_t command;
    std::uint8_t length;
    std::uint16_t address;
    bool operator==(const Sent&) const = default;
};

// Lets gtest print a mismatching Sent. The bytes are widened to int so they print as numbers and
// not as characters.
std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << "{command " << int{sent.command} << ", length " << int{sent.length} << ", address " << sent.address
               << "}";
}

// Members are built in the order they are declared, so the link gets a keyboard and timer that
// already exist and the commands get a link that already exists. The constructor attaches the
// keyboard to the link so the fake's answers reach it.
class DeviceCommandsTest : public ::testing::Test {
protected:
    DeviceCommandsTest() { keyboard_.Attach(link_); }

    // Reads each written frame back as a Sent: byte 3 is the command, byte 4 the length, and bytes
    // 5 and 6 the address with the low byte first. For example, bytes 0xF4 and 0x02 give 756.
    std::vector<Sent> SentRequests() const
    {
        std::vector<Sent> sent;
        for (const auto& frame : keyboard_.Writes())
            sent.push_back({frame[3], frame[4], static_cast<std::uint16_t>(frame[5] | frame[6] << 8)});
        return sent;
    }

    testing::EventLog log_;
    testing::RecordingTimer timer_{log_};
    testing::FakeKeyboard keyboard_{log_};
    DeviceLink link_{keyboard_, timer_};
    DeviceCommands commands_{link_};
};

// A bank is kKeyBlockSize bytes, and bank 1 starts at 378 (see sent[4] below), so bank 2 starts at
// 756. It goes out in 56-byte chunks at 756, 812 and on up to 1036, and the last chunk at 1092
// carries the remaining 42 bytes: 6 × 56 + 42 = 378.
TEST_F(DeviceCommandsTest, ReadsBankTwoInSevenChunks)
{
    std::array<std::uint8_t, kKeyBlockSize> bank{};
    ASSERT_EQ(commands_.ReadKeyMapBank(bank, 2), kDeviceOk);
    EXPECT_EQ(SentRequests(),
        (std::vector<Sent>{
            {7, 56, 756}, {7, 56, 812}, {7, 56, 868}, {7, 56, 924}, {7, 56, 980}, {7, 56, 1036}, {7, 42, 1092}}));
    EXPECT_TRUE(std::equal(bank.begin(), bank.end(), keyboard_.Memory().keymaps[2].begin()));
}

// 100 bytes split into a 56-byte chunk and a 44-byte chunk. In the second frame, payload bytes 44
// to 55 still hold what the first chunk put there. Recomputing the checksum over that frame must
// change nothing, which shows those leftover bytes are part of the checksum.
TEST_F(DeviceCommandsTest, ChunkedWritesReuseOneFrame)
{
    std::vector<std::uint8_t> macros(100);
    for (std::size_t i = 0; i < macros.size(); ++i)
        macros[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_EQ(commands_.WriteMacroArea(macros), kDeviceOk);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{10, 56, 0}, {10, 44, 56}}));
    const auto writes = keyboard_.Writes();
    for (std::size_t i = 44; i < 56; ++i)
        EXPECT_EQ(writes[1][8 + i], writes[0][8 + i]) << "payload byte " << i << " repeats the first chunk";
    auto sealed = writes[1];
    ComputeReportChecksum(sealed);
    EXPECT_EQ(sealed, writes[1]) << "the repeated bytes count in the checksum";
    EXPECT_TRUE(std::equal(macros.begin(), macros.end(), keyboard_.Memory().macros.begin()));
}

// A count of exactly 56 takes one request and no empty second one. An empty span, for reading or
// writing, returns kDeviceOk without touching the link.
TEST_F(DeviceCommandsTest, TransfersOfExactlyOneChunkOrNothing)
{
    std::vector<std::uint8_t> one(56, 0xA5);
    ASSERT_EQ(commands_.WriteMacroArea(one), kDeviceOk);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{10, 56, 0}}));
    EXPECT_EQ(commands_.WriteMacroArea({}), kDeviceOk);
    EXPECT_EQ(commands_.ReadMacroArea({}), kDeviceOk);
    EXPECT_EQ(keyboard_.Writes().size(), 1u) << "a count of 0 sends nothing";
}

// Only banks 0 to 2 are accepted. Bank 3, bank 7 and bank -1 each return kDeviceBadBank before any
// request is written.
TEST_F(DeviceCommandsTest, RefusesBanksOutsideTheThreeWithoutTraffic)
{
    std::array<std::uint8_t, kKeyBlockSize> bank{};
    EXPECT_EQ(commands_.ReadKeyMapBank(bank, 3), kDeviceBadBank);
    EXPECT_EQ(commands_.WriteKeyMapBank(bank, 7), kDeviceBadBank);
    EXPECT_EQ(commands_.ReadKeyMapBank(bank, -1), kDeviceBadBank);
    EXPECT_TRUE(keyboard_.Writes().empty());
}

// The link itself returns kDeviceOk when the third answer still has status 0xFF (see the link
// tests), so turning statuses into results happens at this level. 0xFF becomes kDeviceStatusError,
// 0xFE becomes kDeviceStatusRange, and three silent attempts become kDeviceNoReply.
TEST_F(DeviceCommandsTest, MapsErrorStatusesAfterTheThirdAttempt)
{
    std::array<std::uint8_t, kPayloadSize> settings{};
    keyboard_.Script({Answer::StatusFF, Answer::StatusFF, Answer::StatusFF});
    EXPECT_EQ(commands_.ReadSettings(settings, 56, 0), kDeviceStatusError);
    keyboard_.Script({Answer::StatusFE, Answer::StatusFE, Answer::StatusFE});
    EXPECT_EQ(commands_.DeviceBegin(), kDeviceStatusRange);
    keyboard_.Script({Answer::Silent, Answer::Silent, Answer::Silent});
    EXPECT_EQ(commands_.DeviceBegin(), kDeviceNoReply);
}

TEST_F(DeviceCommandsTest, AReplyTooShortForWhatWasAskedIsNoReply)
{
    // The short reply (10 bytes) follows a whole one with a wrong echo: nothing of that earlier
    // reply may pass for the bytes asked for.
    std::array<std::uint8_t, kPayloadSize> settings{};
    keyboard_.Script({Answer::WrongEcho, Answer::Short});
    EXPECT_EQ(commands_.ReadSettings(settings, 56, 0), kDeviceNoReply);
    std::array<std::uint8_t, kDeviceInfoSize> info{};
    keyboard_.Script({Answer::Short});
    EXPECT_EQ(commands_.ReadDeviceInfo(info), kDeviceNoReply);
    keyboard_.Script({Answer::Short});
    // A write is accepted as long as the short reply holds the status byte.
    EXPECT_EQ(commands_.DeviceBegin(), kDeviceOk) << "a write needs only the status byte";
}

// The first chunk is answered normally, then the second chunk gets 0xFE on all three attempts.
// That makes 1 + 3 = 4 writes in total. The bank keeps the first 56 bytes read, and the 0xEE fill
// shows that nothing past them was written.
TEST_F(DeviceCommandsTest, AMultiReportTransferStopsAtTheFirstFailure)
{
    std::array<std::uint8_t, kKeyBlockSize> bank{};
    bank.fill(0xEE);
    keyboard_.Script({Answer::Normal, Answer::StatusFE, Answer::StatusFE, Answer::StatusFE});
    EXPECT_EQ(commands_.ReadKeyMapBank(bank, 0), kDeviceStatusRange);
    EXPECT_EQ(keyboard_.Writes().size(), 4u);
    EXPECT_TRUE(std::equal(bank.begin(), bank.begin() + 56, keyboard_.Memory().keymaps[0].begin()));
    EXPECT_EQ(bank[56], 0xEE) << "nothing past the last good chunk";
}

// Quitting abandons a long read at its next request; writes still go out whole.
TEST_F(DeviceCommandsTest, AbandonedReadsSendNothingMoreAndWritesGoOn)
{
    std::array<std::uint8_t, kKeyBlockSize> bank{};
    // After AbandonReads, both reads return kDeviceAbsent without writing anything. The 100-byte
    // macro write still sends both of its chunks.
    link_.AbandonReads();
    EXPECT_EQ(commands_.ReadKeyMapBank(bank, 0), kDeviceAbsent);
    std::vector<std::uint8_t> header(6);
    EXPECT_EQ(commands_.ReadMacroArea(header), kDeviceAbsent);
    EXPECT_TRUE(keyboard_.Writes().empty());
    const std::vector<std::uint8_t> macros(100, 0x5A);
    EXPECT_EQ(commands_.WriteMacroArea(macros), kDeviceOk);
    EXPECT_EQ(keyboard_.Writes().size(), 2u);
}

TEST_F(DeviceCommandsTest, EndPausesTenMillisecondsBeforeItLeaves)
{
    ASSERT_EQ(commands_.DeviceEnd(), kDeviceOk);
    // The number after "write" is the command byte; sent[20] below shows that DeviceEnd sends
    // command 2. The 10 ms pause comes before the request is written.
    EXPECT_EQ(log_.Entries(), (std::vector<std::string>{"sleep 10", "write 2", "wait 300"}));
}

// Each call's request is checked against its area. Bank 1's keymap write goes to 1 × 378. LED
// colours take three bytes each from 512 for profile 1, so LED 110 is at 512 + 330 and a read from
// LED 108 starts at 512 + 324. In that read, LED 110 is at chunk[(110 − 108) × 3] = chunk[6].
TEST_F(DeviceCommandsTest, EveryOperationAddressesItsArea)
{
    std::array<std::uint8_t, kDeviceInfoSize> info{};
    std::array<std::uint8_t, kPayloadSize> chunk{};
    std::array<std::uint8_t, kKeyBlockSize> bank{};
    const std::uint8_t fnRed[] = {255, 0, 0};
    const std::uint8_t activeProfile[] = {1};
    ASSERT_EQ(commands_.DeviceBegin(), kDeviceOk);
    ASSERT_EQ(commands_.ReadDeviceInfo(info), kDeviceOk);
    ASSERT_EQ(commands_.ReadSettings(chunk, 56, 70), kDeviceOk);
    ASSERT_EQ(commands_.WriteSettings(activeProfile, 2), kDeviceOk);
    ASSERT_EQ(commands_.WriteKeyMapBank(bank, 1), kDeviceOk);
    ASSERT_EQ(commands_.ReadBaseKeyMap(bank), kDeviceOk);
    ASSERT_EQ(commands_.WriteKeyColours(fnRed, 110, 1), kDeviceOk);
    ASSERT_EQ(commands_.ReadKeyColours(chunk, 54, 108, 1), kDeviceOk);
    ASSERT_EQ(commands_.DeviceEnd(), kDeviceOk);

    EXPECT_EQ(info[11], 0x80);
    EXPECT_EQ(keyboard_.Memory().settings[2], 1);
    EXPECT_EQ(chunk[6], 255) << "LED 110 read back from profile 1";
    const auto sent = SentRequests();
    // One request each for begin, info, settings read and settings write, seven each for the two
    // 378-byte block transfers, then one each for the colour write, the colour read and end: 21
    // requests in all. sent[11] is therefore the first base-keymap chunk.
    ASSERT_EQ(sent.size(), 1u + 1 + 1 + 1 + 7 + 7 + 1 + 1 + 1);
    EXPECT_EQ(sent[1], (Sent{3, 46, 0}));
    EXPECT_EQ(sent[2], (Sent{5, 56, 70}));
    EXPECT_EQ(sent[3], (Sent{6, 1, 2}));
    EXPECT_EQ(sent[4], (Sent{8, 56, 378}));
    EXPECT_EQ(sent[11], (Sent{15, 56, 0}));
    EXPECT_EQ(sent[18], (Sent{17, 3, 512 + 330}));
    EXPECT_EQ(sent[19], (Sent{16, 54, 512 + 324}));
    EXPECT_EQ(sent[20], (Sent{2, 0, 0}));
}

}  // namespace
}  // namespace tavrin::device
