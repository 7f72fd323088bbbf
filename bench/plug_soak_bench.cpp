// The program's memory across many plug cycles: the keyboard is unplugged and plugged again over
// and over while the main window is open with the lighting panel previewing (the window hides when
// the keyboard goes, so it is opened again after each arrival, as a user would). Reports the heap in
// use and the resident memory at the start, the middle and the end; in-process, offscreen, over the
// real library and a real emulator. TAVRIN_SOAK_CYCLES sets the number of cycles (1000).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/lighting_panel.h"
#include "app/tavrin_app.h"
#include "app/tavrin_dlg.h"
#include "app/window_messages.h"
#include "lighting/lighting_editor.h"
#include "support/answered_messages.h"
#include "support/emulator_process.h"
#include "ui/png_button.h"

namespace {

using namespace std::chrono_literals;
using tavrin::app::CTavrinDlg;

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return static_cast<double>(std::atol(line.c_str() + 6)) / 1024.0;
    return -1;
}

double HeapMegabytes()
{
    return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0);
}

bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    return true;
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

void BM_PlugCycles(benchmark::State& state, int cycles)
{
    tavrin::testing::EmulatorProcess emulator;
    if (!emulator.Start()) {
        state.SkipWithError("tolvex-emu did not start");
        return;
    }
    ::setenv("HOME", emulator.Folder().c_str(), 1);
    ::setenv("TOLVEX_EMULATOR", emulator.SocketPath().c_str(), 1);
    tavrin::app::CTavrinApp app;
    app.Paths() = tavrin::app::BuildPathTable(tavrin::testing::BinaryFolder() + "/tavrin");
    app.Texts() = tavrin::model::LanguageTexts(app.Paths().base, app.SettingsKey(), tavrin::model::kDefaultLanguage);
    tavrin::testing::AnsweredMessages messages;
    tavrin::app::WindowOptions options;
    options.shownOnce = true;
    options.runtimeFolder = emulator.Folder();
    options.messages = &messages;
    CTavrinDlg window(app, std::move(options));
    const auto present = [&] {
        return window.Keyboard()->Presence()->LastPresence() != 0
            && window.Tray()->Icon() == tavrin::model::kConnectedIcon;
    };
    // The window shown, its keyboard work done, and the lighting panel open and previewing.
    const auto openWindow = [&] {
        if (!window.isVisible())
            window.HandleMessage(tavrin::app::MSG_OPEN, tavrin::app::MSG_OPEN_CHECK, 0);
        if (!PumpUntil([&] { return window.isVisible() && window.Skin() && window.KeyboardIdle(); }))
            return false;
        if (!window.Lighting()->PanelOpen())
            emit window.Skin()->Lighting().openSwitch->Clicked();
        return window.LightingControls()->PreviewTimer().isActive();
    };
    if (!window.Initialise() || !PumpUntil([&] { return window.WindowReady() && present(); }) || !openWindow()) {
        state.SkipWithError("the window did not start previewing");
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
    window.CloseDown();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const char* given = std::getenv("TAVRIN_SOAK_CYCLES");
    const int cycles = given ? std::max(2, std::atoi(given)) : 1000;
    benchmark::RegisterBenchmark("BM_PlugCycles", BM_PlugCycles, cycles)
        ->Iterations(cycles)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
