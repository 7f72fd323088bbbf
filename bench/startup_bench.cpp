// Start-up and memory of tavrin against a bare Qt window, side by side in one run, both offscreen:
//  - start: from launch until tavrin (emulator attached) has handled its initialisation message and
//    lives in the tray, against a bare QWidget's launch until it has painted (bench_bare_qt_window),
//    and tavrin's peak resident memory by then;
//  - memory: the resident memory once each has shown its window once and hidden it again (tavrin's
//    window in a process of its own, bench_window_shown_once), weighed from outside.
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

#include "support/emulator_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A resident figure of a running process ("VmRSS", "VmHWM"), in kilobytes.
long ResidentKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// A program started with one of its outputs (1 or 2) and its input on pipes, and ended when this
// goes: tavrin with SIGTERM, the helpers by closing their input (so that they stop the emulator
// they started), with SIGTERM only if they are still there after 5 s.
enum class Ending { Terminated, InputClosed };

class Launched {
public:
    Launched(const std::string& program, std::vector<std::string> arguments, int watchedOutput, Ending ending)
        : ending_(ending)
    {
        int output[2], input[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        if (::pipe2(input, O_CLOEXEC) != 0) {
            ::close(output[0]);
            ::close(output[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], watchedOutput);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        started_ = Clock::now();
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[0]);
        output_ = output[0];
        input_ = input[1];
    }
    ~Launched()
    {
        if (input_ >= 0)
            ::close(input_);
        if (pid_ > 0) {
            int status = 0;
            if (ending_ == Ending::Terminated)
                ::kill(pid_, SIGTERM);
            for (int waited = 0; waited < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (output_ >= 0)
            ::close(output_);
    }
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The time from launch until `text` appeared on the watched output; none within 20 s.
    std::optional<Clock::duration> WaitFor(const std::string& text)
    {
        while (seen_.find(text) == std::string::npos) {
            pollfd waiter{output_, POLLIN, 0};
            if (::poll(&waiter, 1, 20000) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            if (count <= 0)
                return std::nullopt;
            seen_.append(chunk, static_cast<std::size_t>(count));
        }
        return Clock::now() - started_;
    }

private:
    Ending ending_;
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    Clock::time_point started_;
    std::string seen_;
};

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Resident memory once the process has settled after `ready`; -1 when it did not get there.
double SettledMegabytes(Launched& launched, const std::string& ready)
{
    if (!launched.Running() || !launched.WaitFor(ready))
        return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return static_cast<double>(ResidentKilobytes(launched.Pid(), "VmRSS")) / 1024.0;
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
    const double tavrinHidden = SettledMegabytes(shownOnce, "hidden");
    const double bareHidden = SettledMegabytes(bare, "hidden");
    if (tavrinHidden < 0 || bareHidden < 0) {
        state.SkipWithError(tavrinHidden < 0 ? "the window shown once did not hide" : "the bare window did not hide");
        return;
    }
    state.counters["tavrin_hidden_MB"] = tavrinHidden;
    state.counters["bare_hidden_MB"] = bareHidden;
    state.counters["memory_ratio"] = tavrinHidden / bareHidden;
}
BENCHMARK(BM_StartupAgainstABareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
