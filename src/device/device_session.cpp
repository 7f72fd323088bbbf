/*
 * Owns the library binding and the timer, builds the link and commands over them, and registers
 * the reads through which keyboard reports arrive. Notification targets are installed before the
 * reads are registered and cleared when the session ends. The G-key bank lives in two status
 * bytes, written to the key status interface on each switch.
 */
#include "device/device_session.h"

namespace tavrin::device {
namespace {

void Register(
    DeviceService& service, const InterfaceSelector& selector, std::uint32_t tag, std::uint32_t& handle, bool direct)
{
    // Deleting the read held under this handle first leaves one read per interface when
    // registering again.
    service.DeleteRequestFromUnitId(handle);
    const std::uint32_t key = TolvexRequestKey(&selector, NotificationCallback, tag, nullptr, 0);
    if (direct)
        service.RequestAsyncReadDirect(&selector, NotificationCallback, tag, key, &handle);
    else
        service.RequestAsyncRead(&selector, NotificationCallback, tag, key, &handle);
}

}  // namespace

DeviceSession::DeviceSession(std::unique_ptr<DeviceService> service, std::unique_ptr<TransactionTimer> timer)
    : service_(std::move(service))
    , timer_(std::move(timer))
    , link_(*service_, *timer_)
    , commands_(link_)
{
}

DeviceSession::~DeviceSession()
{
    // Clears the targets that RegisterDeviceReads installed.
    InstallNotificationTargets(nullptr, nullptr);
}

void DeviceSession::RegisterDeviceReads(DeviceEventSink& sink)
{
    bankStatus_[0] = kInitialBankStatus[0];
    bankStatus_[1] = kInitialBankStatus[1];
    InstallNotificationTargets(&link_, &sink);
    const InterfaceSelector consumer = ConsumerInterface();
    Register(*service_, consumer, TOLVEX_TAG_CONSUMER, consumerHandle_, false);
    // A reply goes straight from the library's reading thread to the transaction waiting for it:
    // the link's part of the callback only copies it and sets an event.
    const InterfaceSelector control = ControlInterface();
    Register(*service_, control, TOLVEX_TAG_CONTROL, controlHandle_, true);
}

int DeviceSession::KeyboardCount()
{
    const InterfaceSelector control = ControlInterface();
    return service_->RequestGetDeviceCount(
        &control, nullptr, 0, TolvexRequestKey(&control, nullptr, 0, nullptr, 0), nullptr);
}

int DeviceSession::SwitchGKeyBank()
{
    // Flips bit 0 of the second byte, so 0 becomes 1 and 1 becomes 0. The returned bank is that
    // bit.
    const std::uint8_t second = bankStatus_[1].load() ^ 1;
    bankStatus_[1] = second;
    const std::uint8_t status[2] = {bankStatus_[0].load(), second};
    const InterfaceSelector selector = KeyStatusInterface();
    // The previous status write is deleted before the new one is requested.
    service_->DeleteRequestFromUnitId(statusHandle_);
    const std::uint32_t key = TolvexRequestKey(&selector, NotificationCallback, kBankStatusTag, status, 2);
    service_->RequestStatusWrite(&selector, NotificationCallback, kBankStatusTag, status, 2, key, &statusHandle_);
    return second & 1;
}

}  // namespace tavrin::device
