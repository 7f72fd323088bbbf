// The library's front over a fake back end: keys, arguments, framing, registrations, threads.
#include "service.h"

#include <atomic>
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "support/tolvex_library.h"

namespace tolvex {
namespace {

using tavrin::testing::ConsumerSelector;
using tavrin::testing::ControlSelector;
using tavrin::testing::KeyStatusSelector;
using tavrin::testing::NotificationRecorder;
using tavrin::testing::RecordedNotification;
using testing::FakeBackend;

// The last field differs between the three interfaces, so comparing a write's target tells which
// interface it reached.
const InterfaceInfo kControl{TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID, TOLVEX_CONTROL_USAGE_PAGE, TOLVEX_CONTROL_USAGE, "c"};
const InterfaceInfo kConsumer{
    TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID, TOLVEX_CONSUMER_USAGE_PAGE, TOLVEX_CONSUMER_USAGE, "m"};
const InterfaceInfo kKeyStatus{
    TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID, TOLVEX_KEY_STATUS_USAGE_PAGE, TOLVEX_KEY_STATUS_USAGE, "k"};

// The key the service demands with every call, computed over the selector, callback, tag and
// payload. The defaults give the key for a call with none of these.
std::uint32_t KeyOf(const InterfaceSelector& selector, TolvexCallback callback = nullptr, std::uint32_t tag = 0,
    std::span<const std::uint8_t> data = {})
{
    return TolvexRequestKey(&selector, callback, tag, data.data(), data.size());
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is static and shared by every test, so leftovers from an earlier test are
        // dropped first.
        NotificationRecorder::Clear();
        ASSERT_EQ(service_.Init(), 1);
        // backend_ is set only when Init runs the factory, so the interfaces can be offered only
        // after Init.
        backend_->SetInterfaces({kControl, kConsumer, kKeyStatus});
    }

    // Registers the recorder's callback under `tag`. The key must cover the same callback and tag,
    // or the service refuses.
    std::uint32_t Register(const InterfaceSelector& selector, std::uint32_t tag)
    {
        std::uint32_t handle = 0;
        EXPECT_EQ(service_.AsyncRead(&selector, NotificationRecorder::Callback, tag,
                      KeyOf(selector, NotificationRecorder::Callback, tag), &handle),
            1);
        return handle;
    }

    FakeBackend* backend_ = nullptr;
    int backendsMade_ = 0;
    int backendsStopped_ = 0;
    // The factory counts back ends made and stopped and points backend_ at the newest, so a test
    // can see End stop one and a later Init build another.
    Service service_{[this] {
        auto backend = std::make_unique<FakeBackend>();
        backend->onStop = [this] { ++backendsStopped_; };
        backend_ = backend.get();
        ++backendsMade_;
        return backend;
    }};
};

TEST_F(ServiceTest, RefusesEveryCallWhoseKeyDoesNotMatch)
{
    const InterfaceSelector control = ControlSelector();
    std::uint8_t report[64] = {4, 0, 0, 1};
    const std::uint32_t right = KeyOf(control, nullptr, 0, report);
    std::uint32_t handle = 0;
    // A key one off from the right one is refused before anything reaches the back end, which the
    // empty write list below confirms.
    EXPECT_EQ(service_.WriteOne(&control, nullptr, 0, report, 64, right + 1), 0);
    EXPECT_EQ(service_.Write(&control, nullptr, 0, report, 64, right + 1), 0);
    EXPECT_EQ(service_.GetDeviceCount(&control, nullptr, 0, KeyOf(control) + 1), 0);
    // AsyncRead's key must also cover its callback and tag, so a key over the selector alone is
    // refused.
    EXPECT_EQ(service_.AsyncRead(&control, NotificationRecorder::Callback, 1, KeyOf(control), &handle), 0)
        << "a key computed without the callback and tag";
    EXPECT_EQ(service_.StatusGet(&control, nullptr, 0, report, 2, KeyOf(control) + 1), 0);
    EXPECT_TRUE(backend_->Writes().empty());

    // With matching keys the same calls succeed; the count is 1 because SetUp offered one control
    // interface.
    EXPECT_EQ(service_.GetDeviceCount(&control, nullptr, 0, KeyOf(control)), 1);
    EXPECT_EQ(service_.WriteOne(&control, nullptr, 0, report, 64, right), 1);
}

TEST_F(ServiceTest, RefusesNullAndEmptyArgumentsAndUnknownHandles)
{
    const InterfaceSelector control = ControlSelector();
    std::uint8_t report[64] = {};
    EXPECT_EQ(service_.WriteOne(nullptr, nullptr, 0, report, 64, 0), 0);
    EXPECT_EQ(service_.WriteOne(&control, nullptr, 0, nullptr, 64, KeyOf(control)), 0);
    EXPECT_EQ(service_.WriteOne(&control, nullptr, 0, report, 0, KeyOf(control)), 0);
    // A zero-length status write is refused, as is any call that gives no place to return a
    // handle.
    EXPECT_EQ(service_.StatusWrite(&control, nullptr, 0, report, 0, KeyOf(control), nullptr), 0);
    EXPECT_EQ(service_.StatusGet(&control, nullptr, 0, nullptr, 2, KeyOf(control)), 0);
    EXPECT_EQ(service_.AsyncRead(&control, nullptr, 0, KeyOf(control), nullptr), 0);
    EXPECT_EQ(service_.DeleteByHandle(12345), 0);
    EXPECT_EQ(service_.DeleteByRecord(nullptr), 0);
    // A zeroed record the service never handed out must not match any registration.
    TolvexRequestRecord stranger{};
    EXPECT_EQ(service_.DeleteByRecord(&stranger), 0);
}

TEST_F(ServiceTest, FramesWritesAsSixtyFourByteReportsToTheMatchingInterface)
{
    const InterfaceSelector control = ControlSelector();
    std::vector<std::uint8_t> longer(70, 0xAB);
    longer[0] = 4;
    const std::uint8_t shorter[] = {4, 1, 0, 2};
    // WriteOne sends a single report, so of the 70 bytes only the first 64 go out.
    ASSERT_EQ(service_.WriteOne(&control, nullptr, 0, longer.data(), 70, KeyOf(control, nullptr, 0, longer)), 1);
    ASSERT_EQ(service_.WriteOne(&control, nullptr, 0, shorter, 4, KeyOf(control, nullptr, 0, shorter)), 1);
    std::vector<std::uint8_t> three(130, 0x11);
    // 130 bytes split as 64 + 64 + 2, and the call answers the number of reports, here 3.
    ASSERT_EQ(service_.Write(&control, nullptr, 0, three.data(), 130, KeyOf(control, nullptr, 0, three)), 3);

    const auto writes = backend_->Writes();
    ASSERT_EQ(writes.size(), 5u);
    for (const auto& write : writes) {
        EXPECT_EQ(write.target, kControl);
        EXPECT_EQ(write.bytes.size(), 64u);
    }
    EXPECT_EQ(writes[0].bytes, std::vector<std::uint8_t>(longer.begin(), longer.begin() + 64));
    std::vector<std::uint8_t> padded(64, 0);
    std::copy(std::begin(shorter), std::end(shorter), padded.begin());
    EXPECT_EQ(writes[1].bytes, padded);
    // The third report of the long write carries bytes 128 and 129 of the input and is zero from
    // index 2 on.
    EXPECT_EQ(writes[4].bytes[1], 0x11);
    EXPECT_EQ(writes[4].bytes[2], 0x00) << "the last report of a multi-report write is zero-filled";

    // With no interfaces offered there is nowhere to write, so the call answers 0.
    backend_->SetInterfaces({});
    EXPECT_EQ(service_.WriteOne(&control, nullptr, 0, shorter, 4, KeyOf(control, nullptr, 0, shorter)), 0)
        << "no keyboard, nothing queued";
}

TEST_F(ServiceTest, DeliversInputOfMatchingInterfacesInOrderOnALibraryThread)
{
    Register(ControlSelector(), TOLVEX_TAG_CONTROL);
    for (std::uint8_t i = 1; i <= 20; ++i)
        backend_->Input(kControl, {4, 0, 0, i});
    backend_->Input(kConsumer, {0x01, 0x04});  // nobody registered for it

    // Reports arrive in order, so once the 20th has been seen all 20 are recorded. The count of
    // exactly 20 then also shows that the consumer report was never delivered.
    ASSERT_TRUE(NotificationRecorder::WaitFor(
        [](const RecordedNotification& n) { return n.bytes.size() == 4 && n.bytes[3] == 20; }));
    const auto recorded = NotificationRecorder::Snapshot();
    ASSERT_EQ(recorded.size(), 20u);
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].kind, static_cast<std::uint32_t>(TOLVEX_NOTIFY_DATA));
        EXPECT_EQ(recorded[i].tag, TOLVEX_TAG_CONTROL);
        EXPECT_EQ(recorded[i].length, 4u);
        EXPECT_EQ(recorded[i].bytes[3], i + 1);
        // Delivery happens on a library thread, never on the thread that fed the input.
        EXPECT_NE(recorded[i].thread, std::this_thread::get_id());
    }
}

// Registering sends nothing; a state notification follows only a change in the number of matching
// interfaces, carrying the new count in `length`. Control goes 1, 0, 0, 2 and so hears 0 then 2;
// consumer goes 1, 0, 1, 1 and so hears 0 then 1.
TEST_F(ServiceTest, TellsEachRegistrationWhenItsCountChangesAndOnlyThen)
{
    Register(ControlSelector(), TOLVEX_TAG_CONTROL);
    Register(ConsumerSelector(), TOLVEX_TAG_CONSUMER);
    // This is the same set SetUp offered, so no count changes and nothing is sent.
    backend_->SetInterfaces({kControl, kConsumer, kKeyStatus});  // no change
    backend_->SetInterfaces({});
    backend_->SetInterfaces({kConsumer});  // consumer back, control still away
    // A duplicated interface counts twice, so control sees 2 while consumer stays at 1 and hears
    // nothing.
    backend_->SetInterfaces({kControl, kControl, kConsumer});

    auto states = [](std::uint32_t tag) {
        std::vector<std::uint32_t> presence;
        for (const auto& n : NotificationRecorder::Snapshot())
            if (n.kind == TOLVEX_NOTIFY_STATE && n.tag == tag)
                presence.push_back(n.length);
        return presence;
    };
    // Waiting for the last expected notification of each registration ensures the snapshot below
    // holds the whole sequence.
    ASSERT_TRUE(NotificationRecorder::WaitFor([](const RecordedNotification& n) {
        return n.tag == TOLVEX_TAG_CONTROL && n.kind == TOLVEX_NOTIFY_STATE && n.length == 2;
    }));
    ASSERT_TRUE(NotificationRecorder::WaitFor([](const RecordedNotification& n) {
        return n.tag == TOLVEX_TAG_CONSUMER && n.kind == TOLVEX_NOTIFY_STATE && n.length == 1;
    }));
    EXPECT_EQ(states(TOLVEX_TAG_CONTROL), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(states(TOLVEX_TAG_CONSUMER), (std::vector<std::uint32_t>{0, 1}));
}

TEST_F(ServiceTest, StatusWriteReachesTheInterfaceAndCompletesThroughTheCallback)
{
    const InterfaceSelector status = KeyStatusSelector();
    const std::uint8_t bank1[] = {0x05, 0x03};
    std::uint32_t handle = 0;
    ASSERT_EQ(service_.StatusWrite(&status, NotificationRecorder::Callback, TOLVEX_TAG_KEY_STATUS, bank1, 2,
                  KeyOf(status, NotificationRecorder::Callback, TOLVEX_TAG_KEY_STATUS, bank1), &handle),
        1);
    EXPECT_NE(handle, 0u);
    // A status write goes out as its two bytes, not padded to 64 as control writes are.
    ASSERT_EQ(backend_->Writes().size(), 1u);
    EXPECT_EQ(backend_->Writes()[0].target, kKeyStatus);
    EXPECT_EQ(backend_->Writes()[0].bytes, (std::vector<std::uint8_t>{0x05, 0x03}));
    RecordedNotification completion;
    ASSERT_TRUE(NotificationRecorder::WaitFor(
        [](const RecordedNotification& n) { return n.tag == TOLVEX_TAG_KEY_STATUS; }, &completion));
    // The completion reports back the bytes that were written.
    EXPECT_EQ(completion.bytes, (std::vector<std::uint8_t>{0x05, 0x03}));
    EXPECT_EQ(service_.DeleteByHandle(handle), 1);
    // The first delete removed the registration, so the handle is no longer known.
    EXPECT_EQ(service_.DeleteByHandle(handle), 0);
}

// A callback that blocks, as the program's does while the window thread handles the bank key,
// must not hold up the replies that the window thread may be waiting for.
std::atomic<bool> releaseBlockedCallback{false};
std::atomic<bool> blockedCallbackEntered{false};

int BlockingCallback(const TolvexNotification*)
{
    // Setting this flag first lets the test know that the consumer registration's delivery thread
    // is stuck inside the callback.
    blockedCallbackEntered = true;
    while (!releaseBlockedCallback)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

TEST_F(ServiceTest, ABlockedCallbackHoldsUpOnlyItsOwnRegistration)
{
    releaseBlockedCallback = false;
    blockedCallbackEntered = false;
    const InterfaceSelector consumer = ConsumerSelector();
    std::uint32_t handle = 0;
    ASSERT_EQ(service_.AsyncRead(&consumer, BlockingCallback, TOLVEX_TAG_CONSUMER,
                  KeyOf(consumer, BlockingCallback, TOLVEX_TAG_CONSUMER), &handle),
        1);
    Register(ControlSelector(), TOLVEX_TAG_CONTROL);
    backend_->Input(kConsumer, {0xFF, 0x02});
    // The wait makes sure the consumer delivery is blocked before control input arrives, so the
    // control notification can only come from a different thread.
    while (!blockedCallbackEntered)
        std::this_thread::yield();
    backend_->Input(kControl, {4, 0, 0, 7});
    EXPECT_TRUE(
        NotificationRecorder::WaitFor([](const RecordedNotification& n) { return n.tag == TOLVEX_TAG_CONTROL; }));
    // The release lets the blocked callback return before the test ends.
    releaseBlockedCallback = true;
}

// A direct read: each report reaches the callback on the thread that read it, at once and in order;
// count changes still come on the registration's own thread.
TEST_F(ServiceTest, ADirectReadCallsBackOnTheReadingThread)
{
    const InterfaceSelector control = ControlSelector();
    std::uint32_t handle = 0;
    ASSERT_EQ(service_.AsyncRead(&control, NotificationRecorder::Callback, TOLVEX_TAG_CONTROL,
                  KeyOf(control, NotificationRecorder::Callback, TOLVEX_TAG_CONTROL), &handle, Delivery::Direct),
        1);
    for (std::uint8_t i = 1; i <= 20; ++i)
        backend_->Input(kControl, {4, 0, 0, i});
    auto recorded = NotificationRecorder::Snapshot();
    // With Delivery::Direct the callback runs inside Input, so all 20 are recorded as soon as the
    // loop ends and on this very thread.
    ASSERT_EQ(recorded.size(), 20u) << "delivered before Input returned";
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].bytes[3], i + 1);
        EXPECT_EQ(recorded[i].thread, std::this_thread::get_id());
    }
    backend_->SetInterfaces({});
    ASSERT_TRUE(
        NotificationRecorder::WaitFor([](const RecordedNotification& n) { return n.kind == TOLVEX_NOTIFY_STATE; }));
    // The state notification is the newest entry, and it came from the registration's own thread,
    // not from this one.
    EXPECT_NE(NotificationRecorder::Snapshot().back().thread, std::this_thread::get_id());
}

// While the registration's own thread is in the callback (a count change the caller is slow to
// take), a report read meanwhile waits its turn there: the reading thread is not held up, and the
// callback never runs twice at once or out of order.
std::atomic<bool> releaseCountChange{false};
std::atomic<bool> inCountChange{false};
std::atomic<int> callsAtOnce{0};
std::atomic<int> mostCallsAtOnce{0};
std::atomic<int> callsMade{0};
std::vector<std::uint32_t> kindsSeen;  // written by one call at a time, read once all have ended

int SlowCountChangeCallback(const TolvexNotification* notification)
{
    // This tracks the peak number of overlapping calls; a value above 1 would mean two calls ran
    // at once.
    mostCallsAtOnce = std::max(mostCallsAtOnce.load(), ++callsAtOnce);
    kindsSeen.push_back(notification->kind);
    ++callsMade;
    if (notification->kind == TOLVEX_NOTIFY_STATE) {
        inCountChange = true;
        while (!releaseCountChange)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    --callsAtOnce;
    return 1;
}

TEST_F(ServiceTest, ADirectReportWaitsBehindACallbackOfTheRegistrationsOwnThread)
{
    releaseCountChange = false;
    inCountChange = false;
    kindsSeen.clear();
    callsMade = 0;
    const InterfaceSelector control = ControlSelector();
    std::uint32_t handle = 0;
    ASSERT_EQ(service_.AsyncRead(&control, SlowCountChangeCallback, 0, KeyOf(control, SlowCountChangeCallback), &handle,
                  Delivery::Direct),
        1);
    // Two control interfaces change the count from 1 to 2, so the registration's thread enters the
    // callback with a state notification and blocks there.
    backend_->SetInterfaces({kControl, kControl});
    while (!inCountChange)
        std::this_thread::yield();
    // The direct reports cannot run while that call is in progress, so they are queued behind it
    // instead of blocking Input.
    backend_->Input(kControl, {4, 0, 0, 1});  // returns although the callback is busy
    backend_->Input(kControl, {4, 0, 0, 2});
    releaseCountChange = true;
    // Polls for at most 400 × 5 ms, 2 s, until the state call and both reports have been made.
    for (int i = 0; i < 400 && callsMade < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(service_.DeleteByHandle(handle), 1);  // its thread is joined: the calls have ended
    // The state notification comes first, then the two reports in input order.
    EXPECT_EQ(kindsSeen, (std::vector<std::uint32_t>{TOLVEX_NOTIFY_STATE, TOLVEX_NOTIFY_DATA, TOLVEX_NOTIFY_DATA}));
    EXPECT_EQ(mostCallsAtOnce, 1);
}

// Cancels its own registration from inside the callback, as a caller may on its first report.
std::atomic<int> selfCancellingCalls{0};
Service* cancellingService = nullptr;

int SelfCancellingCallback(const TolvexNotification* notification)
{
    ++selfCancellingCalls;
    // The callback cancels its own registration while a call is in progress, through the request
    // record the notification carries.
    cancellingService->DeleteByRecord(notification->request);
    return 1;
}

TEST_F(ServiceTest, ARegistrationCanCancelItselfFromItsCallback)
{
    cancellingService = &service_;
    selfCancellingCalls = 0;
    const InterfaceSelector control = ControlSelector();
    std::uint32_t handle = 0;
    ASSERT_EQ(
        service_.AsyncRead(&control, SelfCancellingCallback, 0, KeyOf(control, SelfCancellingCallback), &handle), 1);
    backend_->Input(kControl, {4, 0, 0, 1});
    for (int i = 0; i < 200 && selfCancellingCalls == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(selfCancellingCalls, 1);
    // Removing the reader may finish only after the callback returns, so the count is polled until
    // it drops to zero.
    for (int i = 0; i < 200 && backend_->ReaderCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(backend_->ReaderCount(), 0u);
    backend_->Input(kControl, {4, 0, 0, 2});
    // The input after cancellation must not reach the callback, and the handle was already removed
    // by the callback's own delete.
    EXPECT_EQ(service_.DeleteByHandle(handle), 0);
    EXPECT_EQ(service_.End(), 1);
    EXPECT_EQ(selfCancellingCalls, 1);
}

TEST_F(ServiceTest, EndStopsEverythingAndInitStartsAfresh)
{
    Register(ControlSelector(), TOLVEX_TAG_CONTROL);
    ASSERT_EQ(service_.End(), 1);
    // End stopped the one back end that Init built.
    EXPECT_EQ(backendsStopped_, 1);
    const InterfaceSelector control = ControlSelector();
    EXPECT_EQ(service_.GetDeviceCount(&control, nullptr, 0, KeyOf(control)), 0) << "calls after End are refused";

    ASSERT_EQ(service_.Init(), 1);
    // Init after End runs the factory again, and backend_ now points at the new back end, which
    // starts with no interfaces until offered one.
    EXPECT_EQ(backendsMade_, 2);
    backend_->SetInterfaces({kControl});
    EXPECT_EQ(service_.GetDeviceCount(&control, nullptr, 0, KeyOf(control)), 1);
}

TEST(ServiceStart, FailsWhenNoBackEndStarts)
{
    // Init answers 0 both when the back end fails to start and when the factory yields no back end
    // at all.
    Service service([] {
        auto backend = std::make_unique<FakeBackend>();
        backend->startSucceeds = false;
        return backend;
    });
    EXPECT_EQ(service.Init(), 0);
    Service none([] { return std::unique_ptr<Backend>(); });
    EXPECT_EQ(none.Init(), 0);
}

}  // namespace
}  // namespace tolvex
