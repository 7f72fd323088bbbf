// The transaction against a fake keyboard and a timer that records its waits.
#include "device/device_link.h"

#include <gtest/gtest.h>
#include <thread>

#include "device/device_commands.h"
#include "device/result_codes.h"
#include "fake_keyboard.h"

namespace tavrin::device {
namespace {

using testing::Answer;
using Log = std::vector<std::string>;

// beforeWait has the fake hand over its due answers just before each recorded wait. This is how a
// scripted answer lands inside the reply window that the link is waiting on.
class DeviceLinkTest : public ::testing::Test {
protected:
    DeviceLinkTest()
    {
        keyboard_.Attach(link_);
        timer_.beforeWait = [this] { keyboard_.DeliverDue(); };
    }

    // Builds a begin request: report id, two zero bytes, the command, then the checksum over all
    // 64 bytes.
    static std::array<std::uint8_t, kReportSize> Begin()
    {
        std::array<std::uint8_t, kReportSize> request{kReportId, 0, 0, CMD_BEGIN};
        ComputeReportChecksum(request);
        return request;
    }

    // Clears the reply first so that bytes from an earlier exchange cannot look like a fresh
    // answer.
    int Exchange(std::span<const std::uint8_t> request)
    {
        reply_.fill(0);
        return link_.ExchangeReport(request, reply_, copied_);
    }

    testing::EventLog log_;
    testing::RecordingTimer timer_{log_};
    testing::FakeKeyboard keyboard_{log_};
    DeviceLink link_{keyboard_, timer_};
    std::array<std::uint8_t, kReportSize> reply_{};
    // Starts at 99, a value no exchange would produce, so each test can see that the link set it.
    std::uint32_t copied_ = 99;
};

TEST_F(DeviceLinkTest, AnswersOnTheFirstAttempt)
{
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(copied_, 64u);
    EXPECT_EQ(reply_[3], CMD_BEGIN);
    // One write and one 300 ms reply window, with no retry pause.
    EXPECT_EQ(log_.Entries(), (Log{"write 1", "wait 300"}));
}

// Each case's log shows how the attempts ran. A retry starts with a 10 ms pause. A window that
// ended in silence gets one extra 300 ms window before the rewrite, but the third attempt does
// not. A wrong echo is retried like a lost answer, but with no extra window, because an answer did
// come. A status of 0xFE is retried, and so is 0xFF. 0xFF seen three times is handed back with
// kDeviceOk and the status in reply[7].
TEST_F(DeviceLinkTest, AttemptsFollowTheRepliesThatCome)
{
    struct Case {
        const char* name;
        std::initializer_list<Answer> answers;
        int result;
        std::uint8_t status;
        Log log;
    };
    // After an attempt that timed out, its answer may still come: one more reply window lets it in
    // before the request is written again.
    const Case cases[] = {
        {"a keyboard that never answers", {Answer::Silent, Answer::Silent, Answer::Silent}, kDeviceNoReply, 0,
            {"write 1", "wait 300", "sleep 10", "wait 300", "write 1", "wait 300", "sleep 10", "wait 300", "write 1",
                "wait 300"}},
        {"0xFE twice, then status 0", {Answer::StatusFE, Answer::StatusFE}, kDeviceOk, 0,
            {"write 1", "wait 300", "sleep 10", "write 1", "wait 300", "sleep 10", "write 1", "wait 300"}},
        {"0xFF three times is reported", {Answer::StatusFF, Answer::StatusFF, Answer::StatusFF}, kDeviceOk, 0xFF,
            {"write 1", "wait 300", "sleep 10", "write 1", "wait 300", "sleep 10", "write 1", "wait 300"}},
        {"a wrong echo counts as lost", {Answer::WrongEcho}, kDeviceOk, 0,
            {"write 1", "wait 300", "sleep 10", "write 1", "wait 300"}},
        {"three wrong echoes", {Answer::WrongEcho, Answer::WrongEcho, Answer::WrongEcho}, kDeviceNoReply, 0,
            {"write 1", "wait 300", "sleep 10", "write 1", "wait 300", "sleep 10", "write 1", "wait 300"}},
        {"a late answer is let in and dropped", {Answer::Late}, kDeviceOk, 0,
            {"write 1", "wait 300", "sleep 10", "wait 300", "write 1", "wait 300"}},
    };
    // Each case builds its own log, timer, keyboard and link, so the logs and the owed-answer
    // state of one case cannot leak into the next.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        testing::EventLog log;
        testing::RecordingTimer timer(log);
        testing::FakeKeyboard keyboard(log);
        DeviceLink link(keyboard, timer);
        keyboard.Attach(link);
        timer.beforeWait = [&keyboard] { keyboard.DeliverDue(); };
        keyboard.Script(item.answers);
        reply_.fill(0);
        EXPECT_EQ(link.ExchangeReport(Begin(), reply_, copied_), item.result);
        // When the result is not kDeviceOk, no bytes may be reported as copied.
        if (item.result == kDeviceOk) {
            EXPECT_EQ(reply_[7], item.status);
        } else {
            EXPECT_EQ(copied_, 0u);
        }
        EXPECT_EQ(log.Entries(), item.log);
    }
}

// The first read gives the bank as the fake holds it. In the second read, the late first answer to
// chunk two must be dropped rather than taken for a later chunk's answer, or the bytes would shift
// and not match.
TEST_F(DeviceLinkTest, ALateAnswerNeverAnswersALaterRequest)
{
    DeviceCommands commands(link_);
    std::array<std::uint8_t, kKeyBlockSize> clean{};
    ASSERT_EQ(commands.ReadKeyMapBank(clean, 1), kDeviceOk);
    // The second chunk's first answer comes late; every chunk after it must still get its own.
    keyboard_.Script({Answer::Normal, Answer::Late});
    std::array<std::uint8_t, kKeyBlockSize> read{};
    ASSERT_EQ(commands.ReadKeyMapBank(read, 1), kDeviceOk);
    EXPECT_EQ(read, clean);
}

// CountReplies takes a snapshot of the link's counters. RepliesCameInTurn(before) checks that
// every reply since that snapshot answered its own request, and it also gives any answer still due
// a chance to arrive, as the comment further down shows.
TEST_F(DeviceLinkTest, AnAnswerThatComesAfterItWasGivenUpIsCaughtBeforeAnythingIsTrusted)
{
    DeviceCommands commands(link_);
    std::array<std::uint8_t, kKeyBlockSize> read{};
    // An answer that never comes is only lost: every answer after it is in turn.
    ReplyCount before = link_.CountReplies();
    keyboard_.Script({Answer::Normal, Answer::Silent});
    ASSERT_EQ(commands.ReadKeyMapBank(read, 1), kDeviceOk);
    EXPECT_TRUE(link_.RepliesCameInTurn(before));

    // One that comes after it was given up answers the next request in its place, and so on down
    // the transfer; the answer left over at the end gives it away.
    before = link_.CountReplies();
    keyboard_.Script({Answer::Normal, Answer::VeryLate});
    ASSERT_EQ(commands.ReadKeyMapBank(read, 1), kDeviceOk);
    EXPECT_FALSE(link_.RepliesCameInTurn(before));

    // Given up in one sequence, it may come in the next: that one is checked as well.
    keyboard_.Script({Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal,
        Answer::VeryLate});
    ASSERT_EQ(commands.ReadKeyMapBank(read, 0), kDeviceOk);
    link_.RepliesCameInTurn(link_.CountReplies());  // lets the answer left over come
    before = link_.CountReplies();
    keyboard_.Script({Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal, Answer::Normal,
        Answer::VeryLate});
    ASSERT_EQ(commands.ReadKeyMapBank(read, 0), kDeviceOk);
    // Marks where the first read's replies end. The late answer from the read above then arrives
    // during the read below, which is why the check from this point fails.
    const ReplyCount between = link_.CountReplies();
    ASSERT_EQ(commands.ReadKeyMapBank(read, 1), kDeviceOk);
    EXPECT_FALSE(link_.RepliesCameInTurn(between)) << "the second read took the first one's late answer";
}

// After the first window and the extra window both stay silent, the answer is counted as given up.
// When it arrives during the retry it is taken as the retry's answer. The retry's real answer then
// arrives when nothing is owed and is counted as surplus, which is what the two counters show.
TEST_F(DeviceLinkTest, AnAnswerGivenUpThatComesDuringTheRetryIsFoundOut)
{
    // The first attempt's answer misses its window and the window after it, so it is given up and
    // the request written again; it then comes while the retry waits, and passes for the retry's
    // (only the command is echoed). The retry's own answer comes after, when nothing is owed.
    const ReplyCount before = link_.CountReplies();
    keyboard_.Script({Answer::VeryLate});
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(log_.Entries(), (Log{"write 1", "wait 300", "sleep 10", "wait 300", "write 1", "wait 300"}));
    EXPECT_EQ(link_.CountReplies().givenUp, before.givenUp + 1);
    EXPECT_FALSE(link_.RepliesCameInTurn(before)) << "the retry's own answer is left over";
    EXPECT_EQ(link_.CountReplies().surplus, before.surplus + 1);
}

// After an exchange fails with no reply, the next exchange first gives the owed answer one window
// before it writes. In the second half, a report that arrives between transactions settles what
// was owed, so the next exchange writes at once.
TEST_F(DeviceLinkTest, AnAnswerOwedFromAnEarlierTransactionIsWaitedForOnceThenForgotten)
{
    keyboard_.Script({Answer::Silent, Answer::Silent, Answer::Silent});
    ASSERT_EQ(Exchange(Begin()), kDeviceNoReply);
    log_.Clear();
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(log_.Entries(), (Log{"wait 300", "write 1", "wait 300"})) << "one window for the owed answer";

    keyboard_.Script({Answer::Silent, Answer::Silent, Answer::Silent});
    ASSERT_EQ(Exchange(Begin()), kDeviceNoReply);
    const std::array<std::uint8_t, kReportSize> late = Begin();
    link_.OnControlReport(kReportSize, late.data());  // comes while no transaction runs
    log_.Clear();
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(log_.Entries(), (Log{"write 1", "wait 300"})) << "nothing is owed any more";
}

// The key is computed once from the control interface, with no callback, tag 0 and the request
// bytes. All three attempts send that same key.
TEST_F(DeviceLinkTest, UsesOneKeyForEveryAttempt)
{
    keyboard_.Script({Answer::Silent, Answer::Silent});
    const auto request = Begin();
    ASSERT_EQ(Exchange(request), kDeviceOk);
    const InterfaceSelector control = ControlInterface();
    const std::uint32_t expected = TolvexRequestKey(&control, nullptr, 0, request.data(), request.size());
    EXPECT_EQ(keyboard_.Keys(), (std::vector<std::uint32_t>{expected, expected, expected}));
}

// With no device counted, the exchange ends before any write and reports that nothing was copied.
TEST_F(DeviceLinkTest, SendsNothingWithoutAKeyboard)
{
    keyboard_.deviceCount = 0;
    EXPECT_EQ(Exchange(Begin()), kDeviceAbsent);
    EXPECT_EQ(copied_, 0u);
    EXPECT_TRUE(keyboard_.Writes().empty());
}

// A refused write ends the exchange after its single write. A failed wait ends it with
// kDeviceAbsent after writing. The last exchange succeeds, which shows that neither failure left
// the transaction slot held.
TEST_F(DeviceLinkTest, ARefusedWriteOrAFailedWaitEndsTheTransaction)
{
    keyboard_.refuseWrites = true;
    EXPECT_EQ(Exchange(Begin()), kDeviceRefused);
    EXPECT_EQ(keyboard_.Writes().size(), 1u);
    keyboard_.refuseWrites = false;
    timer_.failWaits = true;
    EXPECT_EQ(Exchange(Begin()), kDeviceAbsent);
    EXPECT_EQ(keyboard_.Writes().size(), 2u);
    timer_.failWaits = false;
    EXPECT_EQ(Exchange(Begin()), kDeviceOk) << "the slot is free again";
}

// The 70-byte request is cut to its first 64 bytes, and its checksum was computed over those 64.
// The 4-byte request is padded with zeros to 64. Every write has length 64.
TEST_F(DeviceLinkTest, RequestsAreCutOrZeroFilledToSixtyFourBytes)
{
    std::vector<std::uint8_t> longer(70, 0x55);
    longer[3] = CMD_BEGIN;
    ComputeReportChecksum(std::span<std::uint8_t, kReportSize>(longer.data(), kReportSize));
    const std::uint8_t shorter[] = {kReportId, 1, 0, CMD_BEGIN};
    Exchange(longer);
    Exchange(shorter);
    const auto writes = keyboard_.Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(keyboard_.Lengths(), (std::vector<std::uint32_t>{64, 64}));
    EXPECT_TRUE(std::equal(writes[0].begin(), writes[0].end(), longer.begin()));
    EXPECT_EQ(writes[1][3], CMD_BEGIN);
    EXPECT_TRUE(std::all_of(writes[1].begin() + 4, writes[1].end(), [](std::uint8_t byte) { return byte == 0; }));
}

TEST_F(DeviceLinkTest, AShortReplyIsCopiedAsFarAsItGoes)
{
    keyboard_.Script({Answer::Short});
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(copied_, 10u);
}

// The stray report arrives while no transaction is waiting, so it is dropped. The first attempt
// then gets nothing, because its scripted answer is Silent, and the link has to write a second
// time.
TEST_F(DeviceLinkTest, RepliesWhileNoTransactionWaitsAreDropped)
{
    const std::uint8_t stray[64] = {kReportId, 0, 0, CMD_BEGIN};
    link_.OnControlReport(64, stray);
    keyboard_.Script({Answer::Silent});
    EXPECT_EQ(Exchange(Begin()), kDeviceOk);
    EXPECT_EQ(keyboard_.Writes().size(), 2u) << "the stray reply did not answer the first attempt";
}

// A keyboard whose answers come from another thread after a real delay, as the library's do.
class SlowKeyboard final : public testing::StubService {
public:
    // delay is how long each responder thread sleeps before it delivers its answer.
    explicit SlowKeyboard(std::chrono::milliseconds delay)
        : delay_(delay)
    {
    }
    void Attach(DeviceLink& link) { link_ = &link; }
    // Echoes the first 64 bytes of the request as the reply, with status byte 7 set to 0. It
    // counts requests still waiting for their answer and records the highest count seen. The
    // in-flight count drops before the answer is delivered, so a request written in response to
    // that answer does not see this one still counted. Returning 1 reports the write as accepted.
    int RequestWriteOne(const InterfaceSelector*, TolvexCallback, std::uint32_t, const std::uint8_t* data,
        std::uint32_t, std::uint32_t, std::uint32_t*) override
    {
        const int active = ++inFlight_;
        maxInFlight_ = std::max(maxInFlight_.load(), active);
        std::array<std::uint8_t, 64> reply{};
        std::copy_n(data, 64, reply.begin());
        reply[7] = 0;
        responders_.emplace_back([this, reply] {
            std::this_thread::sleep_for(delay_);
            --inFlight_;
            link_->OnControlReport(64, reply.data());
        });
        return 1;
    }
    // Joins all responder threads so that none is still running when the keyboard is destroyed.
    ~SlowKeyboard() override { JoinResponders(); }
    void JoinResponders()
    {
        for (auto& responder : responders_)
            if (responder.joinable())
                responder.join();
    }
    int MaxInFlight() const { return maxInFlight_; }

private:
    std::chrono::milliseconds delay_;
    DeviceLink* link_ = nullptr;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
    std::vector<std::thread> responders_;  // only the transaction holder writes, one at a time
};

// Each thread sends four requests and puts its own index in byte 4. A reply only counts as a match
// if it echoes that thread's command and index. A maximum of one request in flight shows that the
// two threads never had requests waiting at the same time.
TEST(DeviceLinkThreads, TwoThreadsTakeTurnsAndEachGetsItsOwnReply)
{
    SlowKeyboard keyboard(std::chrono::milliseconds(2));
    SystemTimer timer;
    DeviceLink link(keyboard, timer);
    keyboard.Attach(link);
    auto run = [&link](std::uint8_t command, int& mismatches) {
        for (int i = 0; i < 4; ++i) {
            std::array<std::uint8_t, kReportSize> request{kReportId, 0, 0, command, static_cast<std::uint8_t>(i)};
            std::array<std::uint8_t, kReportSize> reply{};
            std::uint32_t copied = 0;
            if (link.ExchangeReport(request, reply, copied) != kDeviceOk || reply[3] != command || reply[4] != i)
                ++mismatches;
        }
    };
    int firstMismatches = 0, secondMismatches = 0;
    std::thread first(run, CMD_READ_SETTINGS, std::ref(firstMismatches));
    std::thread second(run, CMD_READ_KEYMAP, std::ref(secondMismatches));
    first.join();
    second.join();
    // The responders call into the link, so they are joined here, before the link goes out of
    // scope at the end of the test.
    keyboard.JoinResponders();
    EXPECT_EQ(firstMismatches, 0);
    EXPECT_EQ(secondMismatches, 0);
    EXPECT_EQ(keyboard.MaxInFlight(), 1) << "never two requests waiting at once";
}

// onWrite blocks the first writer inside its write until it is released. The second thread
// meanwhile finds the transaction slot taken and backs off, which shows in the log as "sleep 301".
// The loop below releases the first writer only after that back-off has been logged, so the order
// of the log is fixed: the back-off comes first, then the first transaction's wait, then the
// second transaction's write and wait.
TEST_F(DeviceLinkTest, ATransactionThatFindsTheSlotTakenBacksOffThenWaitsItsTurn)
{
    std::mutex gate;
    std::condition_variable changed;
    bool firstInside = false, releaseFirst = false;
    keyboard_.onWrite = [&] {
        std::unique_lock lock(gate);
        if (firstInside)
            return;
        firstInside = true;
        changed.notify_all();
        changed.wait(lock, [&] { return releaseFirst; });
    };
    std::thread first([&] {
        std::array<std::uint8_t, kReportSize> reply{};
        std::uint32_t copied = 0;
        EXPECT_EQ(link_.ExchangeReport(Begin(), reply, copied), kDeviceOk);
    });
    {
        std::unique_lock lock(gate);
        changed.wait(lock, [&] { return firstInside; });
    }
    std::thread second([&] {
        std::array<std::uint8_t, kReportSize> request{kReportId, 2, 0, CMD_END};
        std::array<std::uint8_t, kReportSize> reply{};
        std::uint32_t copied = 0;
        EXPECT_EQ(link_.ExchangeReport(request, reply, copied), kDeviceOk);
        EXPECT_EQ(reply[3], CMD_END);
    });
    while (log_.Entries().size() < 2)
        std::this_thread::yield();
    {
        std::lock_guard lock(gate);
        releaseFirst = true;
    }
    changed.notify_all();
    first.join();
    second.join();
    EXPECT_EQ(log_.Entries(), (Log{"write 1", "sleep 301", "wait 300", "write 2", "wait 300"}));
}

// With a real timer, three silent 300 ms windows, two 10 ms pauses and two extra 300 ms windows
// add up to at least 900 + 20 + 600 = 1520 ms. The upper bound of 3000 ms catches extra waiting.
TEST(DeviceLinkRealTime, ASilentKeyboardCostsThreeReplyWindowsTwoPausesAndTwoWindowsForLateAnswers)
{
    testing::EventLog log;
    testing::FakeKeyboard keyboard(log);
    SystemTimer timer;
    DeviceLink link(keyboard, timer);
    keyboard.Attach(link);
    keyboard.Script({Answer::Silent, Answer::Silent, Answer::Silent});
    std::array<std::uint8_t, kReportSize> request{kReportId, 1, 0, CMD_BEGIN};
    std::array<std::uint8_t, kReportSize> reply{};
    std::uint32_t copied = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ExchangeReport(request, reply, copied), kDeviceNoReply);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::milliseconds(1520));
    EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace tavrin::device
