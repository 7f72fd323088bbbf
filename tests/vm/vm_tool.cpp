// The guest test's helper, run on the host and inside the guest:
//
//   tavrin-vm-tool samples SAMPLE WORKING   writes the sample profile file (assignments in all three
//                                           profiles, macros with names) and a default working file
//   tavrin-vm-tool round-trip N             N control requests and their replies through
//                                           libTolvex.so (hidraw, or the emulator's socket with
//                                           TOLVEX_EMULATOR set); prints the median and the mean
//   tavrin-vm-tool list                     what hidapi reports of the keyboard's collections
//   tavrin-vm-tool gkey-sample FILE SCRIPT  writes a profile whose G1-G4 (profile 1, bank 1) type A,
//                                           Ctrl+C, play a macro (B, C with delays) twice and run SCRIPT
//   tavrin-vm-tool gkeys FOLDER READY       the program's G keys without its window: reads the
//                                           keyboard and the working file as the window does, then
//                                           performs G keys through uinput until SIGTERM; writes
//                                           READY once it follows the keyboard
//   tavrin-vm-tool events N MS              the first N key and wheel events of the program's virtual
//                                           device (within MS), one per line: type code value time-us
//   tavrin-vm-tool gkey-latency SOCKET N    N presses of G1 through the emulator's control SOCKET,
//                                           each timed to its first event on the virtual device
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <hidapi.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <dirent.h>
#include <fstream>

#include "device/device_memory.h"
#include "device/device_report.h"
#include "model/key_table.h"
#include "model/text_encoding.h"
#include "platform/uinput_device.h"
#include "platform/user_folders.h"
#include "profiles/g_key_devices.h"
#include "profiles/g_keys.h"
#include "profiles/keyboard_context.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_manager.h"
#include "profiles/settings_store.h"
#include "support/control_round_trip.h"
#include "support/emulator_control.h"
#include "support/recorded_messages.h"
#include "support/sample_profile.h"
#include "support/tolvex_library.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

int WriteSamples(const std::string& samplePath, const std::string& workingPath)
{
    auto sample = std::make_unique<profiles::ProfileData>();
    testing::FillSampleProfile(*sample);
    if (!profiles::SaveProfileFile(samplePath, *sample) || !profiles::CreateDefaultProfileFile(workingPath)) {
        std::fprintf(stderr, "tavrin-vm-tool: cannot write %s or %s\n", samplePath.c_str(), workingPath.c_str());
        return 1;
    }
    return 0;
}

int MeasureRoundTrips(int count)
{
    const auto library = testing::TolvexLibrary::Load();
    if (!library.Complete() || library.Init(0) <= 0) {
        std::fprintf(stderr, "tavrin-vm-tool: libTolvex.so did not start\n");
        return 1;
    }
    const InterfaceSelector control = testing::ControlSelector();
    // The keyboard may still be arriving.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    const std::uint32_t countKey = TolvexRequestKey(&control, nullptr, 0, nullptr, 0);
    while (library.RequestGetDeviceCount(&control, nullptr, 0, countKey, nullptr) <= 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing::ControlRoundTrip roundTrip(library);
    std::vector<double> micros;
    double first = 0;
    // The first few open the node and warm the caches; they are not counted.
    constexpr int kWarmUp = 10;
    for (int i = 0; i < count + kWarmUp; ++i) {
        const auto start = Clock::now();
        const testing::RoundTrip result = roundTrip.Once(std::chrono::seconds(2));
        if (result != testing::RoundTrip::Replied) {
            std::fprintf(stderr, "tavrin-vm-tool: %s\n",
                result == testing::RoundTrip::Refused ? "the write was refused" : "no reply");
            library.End();
            return 1;
        }
        const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (i == 0)
            first = took;
        if (i >= kWarmUp)
            micros.push_back(took);
    }
    library.End();
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (const double value : micros)
        sum += value;
    std::printf("round trip: median %.1f us, mean %.1f us, fastest %.1f us over %zu (the first: %.0f us)\n",
        micros[micros.size() / 2], sum / static_cast<double>(micros.size()), micros.front(), micros.size(), first);
    return 0;
}

int WriteGKeySample(const std::string& path, const std::string& script)
{
    auto data = std::make_unique<profiles::ProfileData>();
    profiles::CreateDefaultProfileData(*data);
    data->macros
        = {testing::SampleMacro(1, u"Two keys", 1, {{0, 0x030, 0}, {50, 0x030, 1}, {100, 0x02E, 0}, {30, 0x02E, 1}})};
    const auto assign = [&](int g, model::KeyRecord record) {
        record.aux = record.kind == model::KIND_MACRO ? record.aux : model::GCode(g, 0);
        data->Record(0, model::GRecord(g, 0)) = record;
    };
    assign(0, {model::KIND_KEY, 0, 0x01E, 0, 0});   // A
    assign(1, {model::KIND_FUNCTION, 0, 4, 0, 0});  // Copy: Ctrl+C
    assign(2, {model::KIND_MACRO, 2, 1, 0, 0});     // the macro, played twice
    assign(3, {model::KIND_PROGRAM, 0, 0, 0, 0});
    data->SetText(model::RecordNumber(0, model::GRecord(3, 0)), model::Utf16FromUtf8(script));
    if (!profiles::SaveProfileFile(path, *data)) {
        std::fprintf(stderr, "tavrin-vm-tool: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

volatile sig_atomic_t stopRequested = 0;

// The window's G-key path without the window: the keyboard read into the working copy (the G keys
// kept from the working file), the applied copy taken from it, and G codes performed through uinput.
int PerformGKeys(const std::string& folder, const std::string& ready)
{
    testing::RecordedMessages messages;
    std::string failure;
    std::unique_ptr<profiles::KeyboardContext> keyboard = profiles::KeyboardContext::Bind(folder, messages, failure);
    if (!keyboard) {
        std::fprintf(stderr, "tavrin-vm-tool: %s\n", failure.c_str());
        return 1;
    }
    profiles::SettingsKey settings;
    model::LanguageTexts texts(folder + "/", settings, model::kDefaultLanguage);
    auto working = std::make_unique<profiles::ProfileData>();
    auto applied = std::make_unique<profiles::ProfileData>();
    profiles::GKeys::Parts parts;
    platform::UinputFailure uinputFailure;
    parts.input = profiles::MakeUinputInput(uinputFailure);
    if (!parts.input) {
        std::fprintf(stderr, "tavrin-vm-tool: %s\n", profiles::DescribeUinputFailure(uinputFailure).c_str());
        return 1;
    }
    parts.launch = profiles::DetachedLauncher();
    parts.report = [](const profiles::GKeyTrouble& trouble) {
        std::fprintf(stderr, "tavrin-vm-tool: G%d went wrong\n", trouble.press.gIndex + 1);
    };
    profiles::GKeys gKeys(
        *applied, [&] { return keyboard->Active().Value(); }, std::move(parts));
    keyboard->RegisterDeviceReads([&gKeys](std::uint16_t code) { gKeys.OnCode(code); });
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!keyboard->ReadArrivalState().empty()) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "tavrin-vm-tool: the keyboard did not answer\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    profiles::ProfileManager manager(*keyboard, *working, *applied, platform::DocumentsFolder(), texts, messages);
    const profiles::ReloadResult reload = manager.ReloadFromKeyboard();
    if (!reload.fromKeyboard) {
        std::fprintf(stderr, "tavrin-vm-tool: %s\n", profiles::DescribeKeyboardRead(reload.read).c_str());
        return 1;
    }
    std::ofstream(ready) << "ready\n";
    signal(SIGTERM, [](int) { stopRequested = 1; });
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gKeys.Performer().Stop();
    keyboard->Stop();
    return 0;
}

// The program's virtual device among /dev/input/event*, opened with libevdev (times on the
// monotonic clock); null when it does not appear within `wait`.
libevdev* OpenVirtualDevice(std::chrono::milliseconds wait)
{
    const auto deadline = Clock::now() + wait;
    do {
        if (DIR* folder = ::opendir("/dev/input")) {
            while (const dirent* entry = ::readdir(folder)) {
                if (std::string(entry->d_name).rfind("event", 0) != 0)
                    continue;
                const int fd = ::open(("/dev/input/" + std::string(entry->d_name)).c_str(), O_RDONLY | O_CLOEXEC);
                libevdev* device = nullptr;
                if (fd >= 0 && libevdev_new_from_fd(fd, &device) == 0) {
                    if (std::string(libevdev_get_name(device)) == platform::kVirtualDeviceName
                        && libevdev_set_clock_id(device, CLOCK_MONOTONIC) == 0) {
                        ::closedir(folder);
                        return device;
                    }
                    libevdev_free(device);
                }
                if (fd >= 0)
                    ::close(fd);
            }
            ::closedir(folder);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return nullptr;
}

std::int64_t Micros(const timeval& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_usec;
}

std::int64_t MonotonicMicros()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The next key or wheel event within `until` (monotonic microseconds).
std::optional<input_event> NextEvent(libevdev* device, std::int64_t until)
{
    for (;;) {
        input_event event{};
        const int read = libevdev_next_event(device, LIBEVDEV_READ_FLAG_NORMAL, &event);
        if (read == LIBEVDEV_READ_STATUS_SUCCESS) {
            if (event.type == EV_KEY || event.type == EV_REL)
                return event;
            continue;
        }
        if (read != -EAGAIN || MonotonicMicros() > until)
            return std::nullopt;
        pollfd waiter{libevdev_get_fd(device), POLLIN, 0};
        ::poll(&waiter, 1, 10);
    }
}

int PrintEvents(int count, int milliseconds)
{
    libevdev* device = OpenVirtualDevice(std::chrono::milliseconds(milliseconds));
    if (!device) {
        std::fprintf(stderr, "tavrin-vm-tool: no input device named \"%s\"\n", platform::kVirtualDeviceName);
        return 1;
    }
    ::fcntl(libevdev_get_fd(device), F_SETFL, O_NONBLOCK);
    std::printf("open\n");
    std::fflush(stdout);
    const std::int64_t until = MonotonicMicros() + static_cast<std::int64_t>(milliseconds) * 1000;
    int printed = 0;
    while (printed < count) {
        const std::optional<input_event> event = NextEvent(device, until);
        if (!event)
            break;
        std::printf(
            "%d %d %d %lld\n", event->type, event->code, event->value, static_cast<long long>(Micros(event->time)));
        std::fflush(stdout);
        ++printed;
    }
    ::close(libevdev_get_fd(device));
    libevdev_free(device);
    return printed == count ? 0 : 1;
}

int MeasureGKeyLatency(const std::string& socket, int count)
{
    libevdev* device = OpenVirtualDevice(std::chrono::seconds(5));
    testing::EmulatorControl control(socket);
    if (!device || !control.Connected()) {
        std::fprintf(stderr, "tavrin-vm-tool: no virtual device or no emulator\n");
        return 1;
    }
    ::fcntl(libevdev_get_fd(device), F_SETFL, O_NONBLOCK);
    std::vector<double> micros;
    for (int press = 0; press < count; ++press) {
        const std::int64_t sent = MonotonicMicros();
        if (!control.Run("gkey 1"))
            break;
        // G1 types A: its press, then its release, before the next.
        const std::optional<input_event> down = NextEvent(device, sent + 2000000);
        const std::optional<input_event> up = NextEvent(device, sent + 2000000);
        if (!down || !up || down->code != 30 || down->value != 1)
            break;
        micros.push_back(static_cast<double>(Micros(down->time) - sent));
    }
    ::close(libevdev_get_fd(device));
    libevdev_free(device);
    if (micros.size() != static_cast<std::size_t>(count)) {
        std::fprintf(stderr, "tavrin-vm-tool: only %zu of %d presses came through\n", micros.size(), count);
        return 1;
    }
    std::sort(micros.begin(), micros.end());
    std::printf("G key to event: median %.0f us, 99th percentile %.0f us over %d presses\n", micros[micros.size() / 2],
        micros[micros.size() * 99 / 100], count);
    return 0;
}

int ListCollections()
{
    if (hid_init() != 0)
        return 1;
    hid_device_info* const list = hid_enumerate(TOLVEX_VENDOR_ID, TOLVEX_PRODUCT_ID);
    for (const hid_device_info* entry = list; entry; entry = entry->next)
        std::printf("%s: %04X:%04X usage page %04X usage %04X interface %d\n", entry->path ? entry->path : "?",
            entry->vendor_id, entry->product_id, entry->usage_page, entry->usage, entry->interface_number);
    hid_free_enumeration(list);
    hid_exit();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list" && argc == 2)
        return ListCollections();
    if (command == "samples" && argc == 4)
        return WriteSamples(argv[2], argv[3]);
    if (command == "gkey-sample" && argc == 4)
        return WriteGKeySample(argv[2], argv[3]);
    if (command == "gkeys" && argc == 4)
        return PerformGKeys(argv[2], argv[3]);
    if (command == "events" && argc == 4)
        return PrintEvents(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "gkey-latency" && argc == 4 && std::atoi(argv[3]) > 0)
        return MeasureGKeyLatency(argv[2], std::atoi(argv[3]));
    if (command == "round-trip" && argc == 3) {
        const int count = std::atoi(argv[2]);
        if (count > 0 && count <= 1000000)
            return MeasureRoundTrips(count);
    }
    std::fprintf(stderr,
        "usage: tavrin-vm-tool samples SAMPLE WORKING | round-trip N | list | gkey-sample FILE SCRIPT | gkeys FOLDER "
        "READY | events N MS | gkey-latency SOCKET N\n");
    return 2;
}
