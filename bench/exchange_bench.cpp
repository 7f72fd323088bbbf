// One request and its reply through libTolvex.so to a running tolvex-emu: the software's share of
// every exchange with the keyboard; and the same request on a bare socket to the same emulator,
// alternating with the library's in one run, which the library's share is weighed against.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "device/device_memory.h"
#include "device/device_report.h"
#include "support/attached_link.h"
#include "support/control_round_trip.h"
#include "support/emulator_control.h"
#include "support/emulator_process.h"
#include "support/tolvex_library.h"

namespace {

using namespace tavrin::device;

// Starts the emulator and points the library at it; false (and the benchmark skipped) otherwise.
bool AttachEmulator(
    benchmark::State& state, tavrin::testing::EmulatorProcess& emulator, const std::vector<std::string>& options = {})
{
    if (!emulator.Start(options)) {
        state.SkipWithError("tolvex-emu did not start");
        return false;
    }
    ::setenv("TOLVEX_EMULATOR", emulator.SocketPath().c_str(), 1);
    return true;
}

// A settings read: the request the program sends most, and one that writes no state file.
DeviceReport SettingsRead()
{
    DeviceReport request{};
    request.reportId = kReportId;
    request.command = CMD_READ_SETTINGS;
    request.length = 56;
    ComputeReportChecksum(ReportBytes(request));
    return request;
}

void BM_RequestWriteOneAndReply(benchmark::State& state)
{
    tavrin::testing::EmulatorProcess emulator;
    if (!AttachEmulator(state, emulator))
        return;
    const auto library = tavrin::testing::TolvexLibrary::Load();
    if (!library.Complete() || library.Init(0) <= 0) {
        state.SkipWithError("libTolvex.so did not start");
        return;
    }
    tavrin::testing::ControlRoundTrip roundTrip(library);
    for (auto _ : state) {
        const tavrin::testing::RoundTrip result = roundTrip.Once(std::chrono::seconds(1));
        if (result != tavrin::testing::RoundTrip::Replied) {
            state.SkipWithError(result == tavrin::testing::RoundTrip::Refused ? "write refused" : "no reply");
            break;
        }
    }
    library.End();
    ::unsetenv("TOLVEX_EMULATOR");
}
BENCHMARK(BM_RequestWriteOneAndReply)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same request through the program's transaction: device count, key, reply slot and checks.
void BM_ExchangeReport(benchmark::State& state)
{
    tavrin::testing::AttachedLink attached;
    if (const std::string failure = attached.Attach(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const DeviceReport request = SettingsRead();
    std::array<std::uint8_t, kReportSize> reply{};
    std::uint32_t copied = 0;
    for (auto _ : state) {
        if (attached.Link().ExchangeReport(ReportBytes(request), reply, copied) != 1) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_ExchangeReport)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The library's round trips and the bare socket's in turns of 100, so that both meet the same
// machine: the ratio is what the library adds. Every device client gets every reply, so only one
// of them is connected in each turn: the library is started and ended around its own. With an
// emulator that answers at once, and with one that answers after a keyboard's 1 ms.
void BM_LibraryAgainstBareSocket(benchmark::State& state)
{
    tavrin::testing::EmulatorProcess emulator;
    const std::string latency = std::to_string(state.range(0));
    if (!AttachEmulator(state, emulator, {"--latency-us", latency}))
        return;
    const auto library = tavrin::testing::TolvexLibrary::Load();
    if (!library.Complete()) {
        state.SkipWithError("libTolvex.so is incomplete");
        return;
    }
    constexpr int kTurn = 100;
    const DeviceReport request = SettingsRead();
    using Clock = std::chrono::steady_clock;
    Clock::duration libraryTime{}, bareTime{};
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    for (auto _ : state) {
        if (library.Init(0) <= 0) {
            state.SkipWithError("libTolvex.so did not start");
            break;
        }
        {
            tavrin::testing::ControlRoundTrip roundTrip(library);
            settle();
            const auto start = Clock::now();
            for (int i = 0; i < kTurn; ++i)
                if (roundTrip.Once(std::chrono::seconds(1)) != tavrin::testing::RoundTrip::Replied) {
                    state.SkipWithError("no reply through the library");
                    break;
                }
            libraryTime += Clock::now() - start;
        }
        library.End();
        tavrin::testing::EmulatorDeviceClient bare(emulator.SocketPath());
        if (!bare.Connected()) {
            state.SkipWithError("the bare socket did not connect");
            break;
        }
        settle();
        const auto start = Clock::now();
        for (int i = 0; i < kTurn; ++i)
            if (!bare.RoundTrip(ReportBytes(request))) {
                state.SkipWithError("no reply on the bare socket");
                break;
            }
        bareTime += Clock::now() - start;
    }
    const double iterations = static_cast<double>(state.iterations()) * kTurn;
    const auto microseconds
        = [&](Clock::duration total) { return std::chrono::duration<double, std::micro>(total).count() / iterations; };
    state.counters["library_us"] = microseconds(libraryTime);
    state.counters["bare_socket_us"] = microseconds(bareTime);
    state.counters["ratio"] = microseconds(libraryTime) / microseconds(bareTime);
    state.counters["added_us"] = microseconds(libraryTime) - microseconds(bareTime);
    ::unsetenv("TOLVEX_EMULATOR");
}
BENCHMARK(BM_LibraryAgainstBareSocket)
    ->ArgName("latency_us")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
