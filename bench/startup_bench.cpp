// Start-up and memory of tavrin against a bare Qt window, side by side in one run, both offscreen:
//  - start: from launch until tavrin (emulator attached) has handled its initialisation message and
//    lives in the tray, against a bare QWidget's launch until it has painted (bench_bare_qt_window),
//    and tavrin's peak resident memory by then;
//  - memory: the resident memory once each has shown its window once and hidden it again (tavrin's
//    window in a process of its own, bench_window_shown_once), weighed from outside, and the part
//    of it that is the process's own (anonymous) rather than mapped files' pages.
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "launched_program.h"
#include "support/emulator_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using tavrin::bench::Ending;
using tavrin::bench::Launched;

// A resident figure of a running process ("VmRSS", "VmHWM"), in kilobytes.
long ResidentKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Resident {
    double megabytes = -1;
    double anonymousMegabytes = -1;  // the process's own pages; the rest are mapped files' pages
};

// Resident memory once the process has settled after `ready`; -1 when it did not get there.
Resident Settled(Launched& launched, const std::string& ready)
{
    if (!launched.Running() || !launched.WaitFor(ready))
        return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto megabytes
        = [&](const char* field) { return static_cast<double>(ResidentKilobytes(launched.Pid(), field)) / 1024.0; };
    return {megabytes("VmRSS"), megabytes("RssAnon")};
}

void BM_StartupAgainstABareQtWindow(benchmark::State& state)
{
    tavrin::testing::EmulatorProcess emulator;
    if (!emulator.Start()) {
        state.SkipWithError("tolvex-emu did not start");
        return;
    }
    const std::string root = emulator.Folder();
    std::filesystem::create_directories(root + "/runtime");
    ::chmod((root + "/runtime").c_str(), 0700);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("TOLVEX_EMULATOR", emulator.SocketPath().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TAVRIN_TRACE", "1", 1);
    const std::string folder = tavrin::testing::BinaryFolder();
    long peakKilobytes = 0;
    double tavrinMs = 0, bareMs = 0;

    for (auto _ : state) {
        std::optional<Clock::duration> tavrinStart, bareStart;
        {
            Launched tavrin(folder + "/tavrin", {"/Start"}, STDERR_FILENO, Ending::Terminated);
            tavrinStart = tavrin.Running() ? tavrin.WaitFor("tavrin: MSG_INIT") : std::nullopt;
            if (tavrinStart)
                peakKilobytes = std::max(peakKilobytes, ResidentKilobytes(tavrin.Pid(), "VmHWM"));
        }
        {
            Launched bare(folder + "/bench_bare_qt_window", {}, STDOUT_FILENO, Ending::InputClosed);
            bareStart = bare.Running() ? bare.WaitFor("shown") : std::nullopt;
        }
        if (!tavrinStart || !bareStart) {
            state.SkipWithError(!tavrinStart ? "tavrin did not finish starting" : "the bare window did not show");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*tavrinStart).count());
        tavrinMs += Milliseconds(*tavrinStart);
        bareMs += Milliseconds(*bareStart);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tavrin_to_tray_ms"] = tavrinMs / iterations;
    state.counters["bare_window_ms"] = bareMs / iterations;
    state.counters["start_ratio"] = tavrinMs / bareMs;
    state.counters["tavrin_peak_MB"] = static_cast<double>(peakKilobytes) / 1024.0;

    // Once each, side by side: both stay alive while the other is weighed.
    ::unsetenv("TAVRIN_TRACE");
    Launched shownOnce(folder + "/bench_window_shown_once", {}, STDOUT_FILENO, Ending::InputClosed);
    Launched bare(folder + "/bench_bare_qt_window", {}, STDOUT_FILENO, Ending::InputClosed);
    const Resident tavrinHidden = Settled(shownOnce, "hidden");
    const Resident bareHidden = Settled(bare, "hidden");
    if (tavrinHidden.megabytes < 0 || bareHidden.megabytes < 0) {
        state.SkipWithError(
            tavrinHidden.megabytes < 0 ? "the window shown once did not hide" : "the bare window did not hide");
        return;
    }
    state.counters["tavrin_hidden_MB"] = tavrinHidden.megabytes;
    state.counters["bare_hidden_MB"] = bareHidden.megabytes;
    state.counters["tavrin_hidden_anonymous_MB"] = tavrinHidden.anonymousMegabytes;
    state.counters["bare_hidden_anonymous_MB"] = bareHidden.anonymousMegabytes;
    state.counters["memory_ratio"] = tavrinHidden.megabytes / bareHidden.megabytes;
}
BENCHMARK(BM_StartupAgainstABareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
