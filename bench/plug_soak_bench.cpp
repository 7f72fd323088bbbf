// The program's memory across many plug cycles: the keyboard is unplugged and plugged again over
// and over, with the program in the tray only, and with the main window open and the lighting panel
// previewing (the window hides when the keyboard goes, so it is opened again after each arrival, as
// a user would). Reports the heap in use and the resident memory at the start, the middle and the
// end; in-process, offscreen, over the real library and a real emulator. TAVRIN_SOAK_CYCLES sets
// the number of cycles (1000).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/lighting_panel.h"
#include "app/window_messages.h"
#include "in_process_window.h"
#include "lighting/lighting_editor.h"
#include "ui/png_button.h"

namespace {

using namespace std::chrono_literals;
using tavrin::app::CTavrinDlg;
using tavrin::bench::PumpUntil;
using tavrin::bench::ResidentMegabytes;

// In use from the heap and in chunks of their own: pictures of the window's looks are large enough
// to be mapped apart at first, and come from the heap once glibc has raised its threshold.
double HeapMegabytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Lets the window run for a while: the preview ticks, the keyboard's work is taken in.
void Run(std::chrono::milliseconds period)
{
    const auto until = std::chrono::steady_clock::now() + period;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
}

void BM_PlugCycles(benchmark::State& state, int cycles, bool windowOpen)
{
    tavrin::bench::InProcessWindow program;
    std::string error;
    if (!program.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CTavrinDlg& window = program.Window();
    tavrin::testing::EmulatorProcess& emulator = program.Emulator();
    const auto present = [&] { return program.Present(); };
    // The window shown, its keyboard work done, and the lighting panel open and previewing.
    const auto openWindow = [&] {
        if (!windowOpen)
            return PumpUntil([&] { return window.KeyboardIdle(); });
        if (!window.isVisible())
            window.HandleMessage(tavrin::app::MSG_OPEN, tavrin::app::MSG_OPEN_CHECK, 0);
        if (!PumpUntil([&] { return window.isVisible() && window.Skin() && window.KeyboardIdle(); }))
            return false;
        if (!window.Lighting()->PanelOpen())
            emit window.Skin()->Lighting().openSwitch->Clicked();
        return window.LightingControls()->PreviewTimer().isActive();
    };
    if (!openWindow()) {
        state.SkipWithError(windowOpen ? "the window did not start previewing" : "the program did not start");
        return;
    }
    Run(500ms);  // settled: caches and pools filled once
    const double heapAtStart = HeapMegabytes();
    const double residentAtStart = ResidentMegabytes();
    double heapInMiddle = 0;
    double residentInMiddle = 0;
    int cycle = 0;
    for (auto _ : state) {
        emulator.Control("unplug");
        if (!PumpUntil([&] { return window.Keyboard()->Presence()->LastPresence() == 0; })) {
            state.SkipWithError("the removal was not followed");
            break;
        }
        emulator.Control("plug");
        if (!PumpUntil(present) || !openWindow()) {
            state.SkipWithError("the arrival was not followed");
            break;
        }
        Run(100ms);  // a few preview ticks
        if (++cycle == cycles / 2) {
            heapInMiddle = HeapMegabytes();
            residentInMiddle = ResidentMegabytes();
        }
    }
    Run(500ms);
    state.counters["heap_start_MB"] = heapAtStart;
    state.counters["heap_middle_MB"] = heapInMiddle;
    state.counters["heap_end_MB"] = HeapMegabytes();
    state.counters["resident_start_MB"] = residentAtStart;
    state.counters["resident_middle_MB"] = residentInMiddle;
    state.counters["resident_end_MB"] = ResidentMegabytes();
    state.counters["heap_per_cycle_KB"] = (HeapMegabytes() - heapAtStart) * 1024.0 / cycles;
}

}  // namespace

// The keyboard library is bound once per process, so each benchmark runs in a process of its own:
// without a filter, this program runs itself once for each.
int RunEachInItsOwnProcess(int argc, char** argv)
{
    int failed = 0;
    for (const char* filter : {"--benchmark_filter=InTheTray", "--benchmark_filter=WithTheWindow"}) {
        std::vector<char*> arguments(argv, argv + argc);
        arguments.push_back(const_cast<char*>(filter));
        arguments.push_back(nullptr);
        pid_t child = -1;
        int status = 0;
        if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments.data(), environ) != 0
            || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed = 1;
    }
    return failed;
}

int main(int argc, char** argv)
{
    if (std::none_of(argv + 1, argv + argc,
            [](const char* argument) { return std::string_view(argument).starts_with("--benchmark_filter"); }))
        return RunEachInItsOwnProcess(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const char* given = std::getenv("TAVRIN_SOAK_CYCLES");
    const int cycles = given ? std::max(2, std::atoi(given)) : 1000;
    benchmark::RegisterBenchmark("BM_PlugCyclesInTheTray", BM_PlugCycles, cycles, false)
        ->Iterations(cycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlugCyclesWithTheWindowPreviewing", BM_PlugCycles, cycles, true)
        ->Iterations(cycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
