// The profile following the application in front, on a real X server: Xvfb with openbox as the
// window manager, the emulator, and tavrin (xcb) with two rules. This program is the desktop's
// user: it makes two windows of different WM_CLASS and asks the window manager to activate them in
// turn, as a pager does. Measured:
//  - focus to profile: from the moment the root window's _NET_ACTIVE_WINDOW names the window (as
//    this program, another X client, sees it) until the keyboard's memory (the emulator's state
//    file) holds the rule's profile; that includes the profile write itself. Median and 90th
//    percentile over the iterations.
//  - idle CPU: tavrin's CPU time over a stretch in which nothing changes.
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include "launched_program.h"
#include "support/emulator_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrin::bench::Ending;
using tavrin::bench::Launched;

// The profile byte of the emulator's saved memory (the third byte of "settings"); -1 when unread.
int SavedProfile(const std::string& statePath)
{
    std::ifstream file(statePath);
    std::stringstream text;
    text << file.rdbuf();
    const std::string state = text.str();
    const std::size_t at = state.find("\"settings\": \"");
    if (at == std::string::npos || state.size() < at + 19)
        return -1;
    return std::stoi(state.substr(at + 17, 2), nullptr, 16);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A small mapped window whose WM_CLASS instance is `instance`.
xcb_window_t MakeWindow(xcb_connection_t* connection, xcb_screen_t* screen, const std::string& instance)
{
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    std::string classes = instance;
    classes.push_back('\0');
    classes.append("TavrinBench");
    classes.push_back('\0');
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        static_cast<std::uint32_t>(classes.size()), classes.data());
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return window;
}

// Asks the window manager to activate `window`, as a pager does; returns when _NET_ACTIVE_WINDOW
// names it (the time it did), or none within 5 s.
std::optional<Clock::time_point> Activate(
    xcb_connection_t* connection, xcb_window_t root, xcb_atom_t active, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = active;
    message.data.data32[0] = 2;  // from a pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const bool changed = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == active;
        std::free(event);
        if (!changed)
            continue;
        const Clock::time_point seen = Clock::now();
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool named = reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<const xcb_window_t*>(xcb_get_property_value(reply)) == window;
        std::free(reply);
        if (named)
            return seen;
    }
    return std::nullopt;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

// A display of Xvfb's own choosing (it names it on a pipe), openbox on it, and the emulator.
class Desktop {
public:
    bool Start(benchmark::State& state)
    {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            return false;
        xvfb_ = std::make_unique<Launched>("/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", std::to_string(numberPipe[1]), "-screen", "0", "1024x768x24",
                "-nolisten", "tcp", "-noreset"},
            STDERR_FILENO, Ending::Terminated);
        ::close(numberPipe[1]);
        char number[16] = {};
        pollfd waiter{numberPipe[0], POLLIN, 0};
        const bool named = ::poll(&waiter, 1, 10000) > 0 && ::read(numberPipe[0], number, sizeof number - 1) > 0;
        ::close(numberPipe[0]);
        if (!named) {
            state.SkipWithError("Xvfb did not start");
            return false;
        }
        char name[24];
        std::snprintf(name, sizeof name, ":%d", std::atoi(number));
        display_ = name;
        ::setenv("DISPLAY", display_.c_str(), 1);
        openbox_ = std::make_unique<Launched>(
            "/usr/bin/openbox", std::vector<std::string>{"--sm-disable"}, STDERR_FILENO, Ending::Terminated);
        if (!emulator_.Start()) {
            state.SkipWithError("tolvex-emu did not start");
            return false;
        }
        return true;
    }
    tavrin::testing::EmulatorProcess& Emulator() { return emulator_; }

private:
    std::unique_ptr<Launched> xvfb_;
    std::unique_ptr<Launched> openbox_;
    std::string display_;
    tavrin::testing::EmulatorProcess emulator_;
};

void BM_FocusToProfile(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.Start(state))
        return;
    tavrin::testing::EmulatorProcess& emulator = desktop.Emulator();
    const std::string root = emulator.Folder();
    std::filesystem::create_directories(root + "/config/Tavrin_Halvern");
    std::filesystem::create_directories(root + "/runtime");
    ::chmod((root + "/runtime").c_str(), 0700);
    std::ofstream(root + "/config/Tavrin_Halvern/profile-rules.txt") << "app benchgame = 2\napp benchedit = 3\n";
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("TOLVEX_EMULATOR", emulator.SocketPath().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("TAVRIN_TRACE", "1", 1);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // openbox takes the screen
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t active = Atom(connection, "_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    const std::array<xcb_window_t, 2> windows
        = {MakeWindow(connection, screen, "benchgame"), MakeWindow(connection, screen, "benchedit")};

    Launched tavrin(tavrin::testing::BinaryFolder() + "/tavrin", {"/Start"}, STDERR_FILENO, Ending::Terminated);
    if (!tavrin.WaitFor("following the application in front") || !tavrin.WaitFor("tray icon 141")) {
        state.SkipWithError("tavrin did not start following the window in front");
        xcb_disconnect(connection);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<double> latencies;
    std::size_t turn = 0;
    for (auto _ : state) {
        // Far enough from the last change not to be part of a burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::size_t which = turn++ % windows.size();
        const std::optional<Clock::time_point> seen = Activate(connection, screen->root, active, windows[which]);
        if (!seen) {
            state.SkipWithError("the window manager did not activate the window");
            break;
        }
        const int wanted = static_cast<int>(which) + 1;
        const Clock::time_point deadline = *seen + std::chrono::seconds(5);
        while (SavedProfile(emulator.StatePath()) != wanted && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const Clock::duration taken = Clock::now() - *seen;
        if (Clock::now() >= deadline) {
            state.SkipWithError("the keyboard did not follow the window in front");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(taken).count());
        latencies.push_back(std::chrono::duration<double, std::milli>(taken).count());
    }
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p90_ms"] = Percentile(latencies, 0.9);

    // Nothing changes now: what does the program spend?
    const auto cpuTicks = [&] {
        std::ifstream stat("/proc/" + std::to_string(tavrin.Pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k)
            if (k == 14 || k == 15)
                ticks += std::atol(field.c_str());
        return ticks;
    };
    const long before = cpuTicks();
    std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
    state.counters["idle_cpu_ms"] = static_cast<double>(cpuTicks() - before) * 1000.0 / ::sysconf(_SC_CLK_TCK);
    state.counters["idle_s"] = static_cast<double>(state.range(0));
    xcb_disconnect(connection);
}
// Arg: the idle stretch in seconds.
BENCHMARK(BM_FocusToProfile)
    ->ArgName("idle_s")
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
