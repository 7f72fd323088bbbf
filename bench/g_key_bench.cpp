// A G key pressed on the keyboard (a real tolvex-emu, told by its control socket) to the first
// event the program sends through its virtual input device: the report through the real
// libTolvex.so, the program's callback, the record picked from the applied profile, and the
// performer's thread. The device here records the time of the first step sent (this machine has
// no uinput; writing one event to it costs microseconds).
//
// The counters give the median and the 99th percentile over the presses, in microseconds.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/transaction_timer.h"
#include "model/key_table.h"
#include "platform/tolvex_binding.h"
#include "profiles/g_keys.h"
#include "profiles/keyboard_context.h"
#include "profiles/profile_file.h"
#include "support/emulator_control.h"
#include "support/emulator_process.h"
#include "support/recorded_messages.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

// Notes when the first step of a press reaches it.
class TimingInput : public profiles::VirtualInput {
public:
    bool Send(const model::InputStep& step) override
    {
        if (step.type == model::InputStep::Type::Press && firstStep_.load() == Clock::time_point{})
            firstStep_.store(Clock::now());
        return true;
    }
    void Arm() { firstStep_.store({}); }
    Clock::time_point FirstStep() const { return firstStep_.load(); }

private:
    std::atomic<Clock::time_point> firstStep_{};
};

void BM_GKeyPressToFirstEvent(benchmark::State& state)
{
    const int presses = static_cast<int>(state.range(0));
    testing::EmulatorProcess emulator;
    testing::RecordedMessages messages;
    if (!emulator.Start()) {
        state.SkipWithError("tolvex-emu did not start");
        return;
    }
    ::setenv("TOLVEX_EMULATOR", emulator.SocketPath().c_str(), 1);
    platform::TolvexBinding binding = platform::BindTolvexLibrary(testing::BinaryFolder());
    if (binding.result != platform::BindResult::Bound) {
        state.SkipWithError("libTolvex.so did not bind");
        return;
    }
    profiles::KeyboardContext keyboard(std::move(binding.service), std::make_unique<device::SystemTimer>(), messages);
    auto applied = std::make_unique<profiles::ProfileData>();
    profiles::CreateDefaultProfileData(*applied);
    auto input = std::make_unique<TimingInput>();
    TimingInput& timing = *input;
    profiles::GKeys::Parts parts;
    parts.input = std::move(input);
    profiles::GKeys gKeys(
        *applied, [&keyboard] { return keyboard.Active().Value(); }, std::move(parts));
    keyboard.RegisterDeviceReads([&gKeys](std::uint16_t code) { gKeys.OnCode(code); });
    const int profile = keyboard.ReadArrivalState().empty() ? keyboard.Active().ReadActiveProfile() : -1;
    if (profile < 0 || profile > 2) {
        state.SkipWithError("the keyboard has no user profile active");
        return;
    }
    {
        std::lock_guard lock(applied->lock);
        applied->Record(profile, model::GRecord(0, 0)) = {model::KIND_KEY, model::GCode(0, 0), 0x01E, 0, 0};
    }
    testing::EmulatorControl control(emulator.SocketPath());

    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(presses));
    for (auto _ : state) {
        micros.clear();
        for (int press = 0; press < presses; ++press) {
            timing.Arm();
            const Clock::time_point sent = Clock::now();
            if (!control.Run("gkey 1")) {
                state.SkipWithError("the emulator did not press G1");
                break;
            }
            const Clock::time_point deadline = sent + std::chrono::seconds(2);
            while (timing.FirstStep() == Clock::time_point{} && Clock::now() < deadline)
                std::this_thread::yield();
            if (timing.FirstStep() == Clock::time_point{}) {
                state.SkipWithError("a press sent nothing");
                break;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(timing.FirstStep() - sent).count());
            while (!gKeys.Performer().Idle())
                std::this_thread::yield();
        }
    }
    keyboard.Session().Service().End();
    ::unsetenv("TOLVEX_EMULATOR");
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["presses"] = static_cast<double>(micros.size());
}
BENCHMARK(BM_GKeyPressToFirstEvent)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
