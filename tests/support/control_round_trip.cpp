/*
 * Sends one fixed settings-read report through the library's control interface and counts the
 * replies. The constructor registers CountReply as the interface's reader and derives a request
 * key from the report. Once writes the report with that key, then waits on a condition variable
 * until the shared reply counter passes the value it read before writing.
 */
#include "support/control_round_trip.h"

#include <condition_variable>
#include <mutex>

#include "device/device_memory.h"
#include "device/device_report.h"

namespace tavrin::testing {
namespace {

// The library's callbacks carry no context of ours: the count of replies is the process's.
std::mutex replyMutex;
std::condition_variable replyArrived;
std::uint64_t replies = 0;

// Only data notifications are counted, but the waiter is woken on any; its predicate then sees no
// change and keeps waiting.
int CountReply(const TolvexNotification* notification)
{
    if (notification->kind == TOLVEX_NOTIFY_DATA) {
        std::lock_guard lock(replyMutex);
        ++replies;
    }
    replyArrived.notify_one();
    return 1;
}

device::DeviceReport SettingsRead()
{
    device::DeviceReport request{};
    request.reportId = device::kReportId;
    request.command = device::CMD_READ_SETTINGS;
    request.length = 56;
    device::ComputeReportChecksum(device::ReportBytes(request));
    return request;
}

// Built once at start-up, so every round trip writes the same bytes.
const device::DeviceReport kRequest = SettingsRead();

}  // namespace

ControlRoundTrip::ControlRoundTrip(const TolvexLibrary& library)
    : library_(library)
    , control_(ControlSelector())
{
    std::uint32_t handle = 0;
    const auto registration = library_.RequestAsyncReadDirect ? library_.RequestAsyncReadDirect
                                                              : library_.RequestAsyncRead;
    registration(&control_, CountReply, TOLVEX_TAG_CONTROL,
        TolvexRequestKey(&control_, CountReply, TOLVEX_TAG_CONTROL, nullptr, 0), &handle);
    const auto frame = device::ReportBytes(kRequest);
    key_ = TolvexRequestKey(&control_, nullptr, 0, frame.data(), static_cast<std::uint32_t>(frame.size()));
}

RoundTrip ControlRoundTrip::Once(std::chrono::milliseconds wait)
{
    const auto frame = device::ReportBytes(kRequest);
    // The counter is read before the write, so a reply that lands before wait_for starts still
    // satisfies the predicate; the lock is released during the write so CountReply can take it.
    std::unique_lock lock(replyMutex);
    const std::uint64_t before = replies;
    lock.unlock();
    if (library_.RequestWriteOne(
            &control_, nullptr, 0, frame.data(), static_cast<std::uint32_t>(frame.size()), key_, nullptr)
        <= 0)
        return RoundTrip::Refused;
    lock.lock();
    return replyArrived.wait_for(lock, wait, [&] { return replies > before; }) ? RoundTrip::Replied
                                                                               : RoundTrip::NoReply;
}

}  // namespace tavrin::testing
