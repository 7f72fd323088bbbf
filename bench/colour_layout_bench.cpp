// Reading and writing a layout in the largest colour layout file the program reads (just under its
// 16 MiB limit): ten layouts as the program writes them, the one read padded with a million lines of
// keys it does not know. Besides the time, each run reports its peak heap use as a multiple of the
// file's size (counted by the operator new below).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "lighting/user_colour_file.h"
#include "platform/private_profile.h"

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* Counted(void* block)
{
    if (!block)
        throw std::bad_alloc();
    const std::size_t now = heapInUse += ::malloc_usable_size(block);
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) { }
    return block;
}

}  // namespace

void* operator new(std::size_t size)
{
    return Counted(std::malloc(size));
}

void operator delete(void* block) noexcept
{
    if (block)
        heapInUse -= ::malloc_usable_size(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using namespace tavrin;

constexpr int kReadLayout = 9;

// The layout file of profile 0 under `prefix`, as large as a read takes.
std::string WriteLargestFile(const std::string& prefix)
{
    const lighting::UserColourFile files(prefix);
    std::vector<lighting::KeyEntry> entries;
    for (int led = 0; led < 120; ++led)
        entries.push_back({led, static_cast<lighting::Colour>(led * 0x010203), led % 2 == 0});
    for (int layout = 0; layout < lighting::kUserLayoutCount; ++layout)
        files.WriteLayoutKeys(0, layout, 0x102030, entries);
    std::string text;
    {
        std::ifstream in(files.PathOf(0), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Unknown keys at the start of the section read, until the file is 4 KB short of the limit (what
    // a write adds stays within it).
    const std::string header = "[Mode" + std::to_string(kReadLayout) + "]\n";
    std::string padding;
    for (unsigned n = 0; text.size() + padding.size() + 4096 < platform::kProfileFileLimit; ++n)
        padding.append("note").append(std::to_string(n)).append("=255,255,255,1\n");
    text.insert(text.find(header) + header.size(), padding);
    std::ofstream(files.PathOf(0), std::ios::binary | std::ios::trunc) << text;
    return files.PathOf(0);
}

class LargestLayoutFile : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        folder_ = std::filesystem::temp_directory_path() / ("tavrin-bench-layouts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        prefix_ = (folder_ / "colours").string();
        size_ = std::filesystem::file_size(WriteLargestFile(prefix_));
    }
    void TearDown(const benchmark::State&) override { std::filesystem::remove_all(folder_); }

protected:
    // Runs `read` once a turn and reports the file's size and the peak heap use during the turns.
    template<typename Read> void Measure(benchmark::State& state, Read read)
    {
        const lighting::UserColourFile files(prefix_);
        const std::size_t before = heapInUse.load();
        heapPeak = before;
        for (auto _ : state)
            read(files);
        state.counters["file_MiB"] = static_cast<double>(size_) / (1 << 20);
        state.counters["peak_heap_per_file_byte"] = static_cast<double>(heapPeak.load() - before) / size_;
        state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size_));
    }

    std::filesystem::path folder_;
    std::string prefix_;
    std::size_t size_ = 0;
};

// What the window reads when it shows a layout: its colours and every key's entry.
BENCHMARK_DEFINE_F(LargestLayoutFile, ReadLayout)(benchmark::State& state)
{
    Measure(state, [](const lighting::UserColourFile& files) {
        benchmark::DoNotOptimize(files.ReadLayoutColours(0, kReadLayout));
        benchmark::DoNotOptimize(files.ReadLayoutEntries(0, kReadLayout));
    });
}

// What Save writes: the base colour and every key's entry, the file replaced in one piece.
BENCHMARK_DEFINE_F(LargestLayoutFile, WriteLayout)(benchmark::State& state)
{
    std::vector<lighting::KeyEntry> entries;
    for (int led = 0; led < 120; ++led)
        entries.push_back({led, 0x405060, led % 3 == 0});
    Measure(state, [&](const lighting::UserColourFile& files) {
        if (!files.WriteLayoutKeys(0, kReadLayout, 0x0A0B0C, entries))
            state.SkipWithError("write failed");
    });
}

BENCHMARK_REGISTER_F(LargestLayoutFile, ReadLayout)->Unit(benchmark::kMillisecond);
BENCHMARK_REGISTER_F(LargestLayoutFile, WriteLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
