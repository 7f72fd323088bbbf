/*
 * Builds and runs the connection to the keyboard. The constructor wraps the service in a
 * DeviceSession and wires the active profile, download and transfer to its commands. Bind loads
 * the library and, where a lock path exists, shares the keyboard's lock with other programs.
 * ReadArrival refreshes the identity and default map. The DeviceEventSink overrides forward
 * presence counts and consumer codes.
 */
#include "profiles/keyboard_context.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "device/device_identity.h"
#include "device/result_codes.h"
#include "platform/keyboard_lock_file.h"
#include "platform/tolvex_binding.h"
#include "platform/user_folders.h"

namespace tavrin::profiles {

// Members are built in declaration order: relay_ and session_ come before active_, defaults_,
// download_ and transfer_, which take them.
KeyboardContext::KeyboardContext(std::unique_ptr<device::DeviceService> service,
    std::unique_ptr<device::TransactionTimer> timer, model::UserMessages& messages)
    : session_(std::make_unique<device::DeviceSession>(std::move(service), std::move(timer)))
    , active_(session_->Commands())
    , download_(session_->Commands(), active_, defaults_)
    , transfer_(session_->Commands(), active_, defaults_, download_, relay_)
{
    relay_.target = &messages;
    // Which profile the keyboard runs is not known until it is read.
    active_.SetUnknown();
}

void KeyboardContext::Stop()
{
    // No call of the callback may reach the presence handling or the session once they go.
    device::InstallNotificationTargets(nullptr, nullptr);
    if (presence_)
        presence_->Stop();
}

std::unique_ptr<KeyboardContext> KeyboardContext::Bind(
    const std::string& libraryFolder, model::UserMessages& messages, std::string& failure)
{
    platform::TolvexBinding binding = platform::BindTolvexLibrary(libraryFolder);
    switch (binding.result) {
    case platform::BindResult::Bound: {
        auto context = std::make_unique<KeyboardContext>(
            std::move(binding.service), std::make_unique<device::SystemTimer>(), messages);
        // Without a private runtime folder there is no safe place for the lock: then only this
        // program's own threads are kept apart.
        const char* emulator = std::getenv("TOLVEX_EMULATOR");
        // An unset TOLVEX_EMULATOR is passed as an empty name.
        if (const std::optional<std::string> lock
            = platform::KeyboardLockPath(platform::RuntimeFolder(), emulator ? emulator : ""))
            context->Session().Link().Owner().ShareWithOtherPrograms(
                std::make_unique<platform::KeyboardLockFile>(*lock));
        return context;
    }
    case platform::BindResult::MissingLibrary:
        failure = "cannot load " + binding.detail;
        break;
    case platform::BindResult::MissingExport:
        failure = "libTolvex.so lacks " + binding.detail;
        break;
    case platform::BindResult::InitFailed:
        failure = "the keyboard service did not start";
        break;
    }
    // Each failure sets `failure` and returns null.
    return nullptr;
}

void KeyboardContext::RegisterDeviceReads(std::function<void(std::uint16_t)> consumerCodes)
{
    consumerCodes_ = std::move(consumerCodes);
    // The callback is stored before the reads are registered, so the first codes that arrive find
    // it.
    session_->RegisterDeviceReads(*this);
}

void KeyboardContext::StartPresence(KeyboardPresence::Window window, std::atomic<bool>& shownOnce)
{
    presence_ = std::make_unique<KeyboardPresence>(std::move(window), shownOnce);
    presenceStarted_ = true;
    // A negative count is clamped to 0, which Start treats as no keyboard.
    presence_->Start(static_cast<std::uint32_t>(std::max(KeyboardCount(), 0)));
}

int KeyboardContext::KeyboardCount()
{
    return session_->KeyboardCount();
}

bool KeyboardContext::WaitForKeyboard(std::chrono::milliseconds wait)
{
    // The library finds keyboards on its own threads; give it a moment after starting.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (KeyboardCount() <= 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Polls every 20 ms; a 1000 ms wait checks about 50 times.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ArrivalState::Describe() const
{
    // The identity's failure is named first, then the default map's, then an out-of-turn answer.
    if (identity != device::kDeviceOk)
        return "reading the keyboard's identity failed: " + device::DeviceResultText(identity);
    if (defaultMap != device::kDeviceOk)
        return "reading the keyboard's default key map failed: " + device::DeviceResultText(defaultMap);
    if (!inTurn)
        return "the keyboard answered out of turn while its identity and default key map were read";
    return {};
}

ArrivalState KeyboardContext::ReadArrival()
{
    // Whatever was known of the keyboard's key maps may not hold for the keyboard that came.
    download_.ForgetKeyMaps();
    ArrivalState state;
    device::KeyboardBracket keyboard(session_->Link().Owner());
    if (!keyboard.Held()) {
        // The keyboard could not be held: both reads count as busy and nothing is replaced.
        state.identity = state.defaultMap = device::kDeviceBusy;
        return state;
    }
    // Replies are counted before the two reads, so RepliesCameInTurn can tell whether any answer
    // came out of order between them.
    const device::ReplyCount before = session_->Link().CountReplies();
    IdentityBlock identity{};
    state.identity = Commands().ReadDeviceInfo(identity);
    model::KeyBlockBytes defaults{};
    state.defaultMap = Commands().ReadBaseKeyMap(defaults);
    // Everything written later is encoded against this map: it must be the keyboard's own.
    state.inTurn = session_->Link().RepliesCameInTurn(before);
    if (state.IdentityTaken()) {
        identity_ = identity;
        // The download's macro capacity follows the newly taken identity block.
        download_.SetCapacity(device::MacroCapacityOf(identity_));
    }
    if (state.DefaultMapTaken())
        defaults_.Replace(defaults);
    return state;
}

void KeyboardContext::OnPresenceNotification(std::uint32_t presence)
{
    // Notifications that come before StartPresence are dropped; the count passed at start covers
    // them.
    if (presenceStarted_ && presence_)
        presence_->Start(presence);
}

void KeyboardContext::OnConsumerCode(std::uint16_t code)
{
    // Without a registered callback, consumer codes are dropped.
    if (consumerCodes_)
        consumerCodes_(code);
}

}  // namespace tavrin::profiles
