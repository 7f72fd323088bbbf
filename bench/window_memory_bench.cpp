// The main window's cost while the program lives in the tray: the time to show it the first time
// (its looks are laid out then), and the resident memory once it was shown and closed again (its
// looks are let go). In-process, offscreen, over the real library and a real emulator.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <string>

#include "app/window_messages.h"
#include "in_process_window.h"
#include "ui/png_button.h"

namespace {

using tavrin::app::CTavrinDlg;
using tavrin::bench::PumpUntil;
using tavrin::bench::ResidentMegabytes;

void BM_WindowInTheTray(benchmark::State& state)
{
    tavrin::bench::InProcessWindow program;
    std::string error;
    if (!program.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CTavrinDlg& window = program.Window();
    const double beforeShown = ResidentMegabytes();
    double shownMegabytes = 0;
    double hiddenMegabytes = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        window.HandleMessage(tavrin::app::MSG_OPEN, tavrin::app::MSG_OPEN_CHECK, 0);
        QCoreApplication::processEvents();  // the first paint
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        shownMegabytes = ResidentMegabytes();
        window.Skin()->Buttons().cancel->click();
        if (!PumpUntil([&] { return window.Skin() == nullptr; })) {
            state.SkipWithError("the hidden window kept its looks");
            break;
        }
        hiddenMegabytes = ResidentMegabytes();
    }
    state.counters["resident_in_tray_before_MB"] = beforeShown;
    state.counters["resident_shown_MB"] = shownMegabytes;
    state.counters["resident_in_tray_after_MB"] = hiddenMegabytes;
}
BENCHMARK(BM_WindowInTheTray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
