// Export to and import from the JSON form of the largest valid profile file: 100 macros of 2000
// actions and every one of the 2048 records a text key with a text at its longest (those of the
// fourth block travel as raw bytes), and of a file as people keep them (a few dozen assignments).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/language_texts.h"
#include "model/macro_record.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"

namespace {

using namespace tavrin;

class English final : public model::LanguageIdStore {
public:
    std::uint32_t StoredLanguageId() override { return model::kDefaultLanguage; }
    void StoreLanguageId(std::uint32_t) override { }
};

const model::LanguageTexts& EnglishTexts()
{
    static English settings;
    static const model::LanguageTexts texts(TAVRIN_DATA_FOLDER "/", settings, model::kDefaultLanguage);
    return texts;
}

std::string FileOf(bool largest)
{
    auto data = std::make_unique<profiles::ProfileData>();
    profiles::CreateDefaultProfileData(*data);
    const std::uint16_t macros = largest ? model::kMaxMacros : 5;
    for (std::uint16_t m = 0; m < macros; ++m) {
        model::MacroRecord& record = data->macros.emplace_back(model::EmptyMacroRecord());
        record.id = static_cast<std::uint16_t>(m + 1);
        model::SetMacroName(record, u"Macro with a long name " + std::u16string(largest ? 200 : 5, u'x'));
        record.actionCount = static_cast<std::uint16_t>(largest ? model::kMaxMacroActions : 20);
        for (std::size_t a = 0; a < record.actionCount; ++a)
            record.actions[a] = {static_cast<std::uint32_t>(a), static_cast<std::uint16_t>(0x01E + a % 40),
                static_cast<std::uint16_t>(a % 2)};
    }
    const std::size_t records = largest ? model::kRecordCount : 40;
    for (std::size_t number = 0; number < records; ++number) {
        const std::size_t record = largest ? number : number + 1;
        data->records[record].kind = number % 2 ? model::KIND_TEXT : model::KIND_PROGRAM;
        data->SetText(
            record, std::u16string(largest ? profiles::kMaxTextUnits : 30, static_cast<char16_t>(u'a' + number % 26)));
    }
    std::lock_guard lock(data->lock);
    return profiles::EncodeProfileFile(*data).value_or("");
}

// Arg "fresh" 1: a new string for every document, as a single run of tavrinctl has (the memory of
// a large document is then first touched by the export); 0: one string kept, as a caller that
// exports again may.
void BM_ExportProfileJson(benchmark::State& state)
{
    const std::string file = FileOf(state.range(0) != 0);
    const bool fresh = state.range(1) != 0;
    std::string document;
    for (auto _ : state) {
        if (fresh)
            std::string().swap(document);
        if (!profiles::ExportProfileJson(file, EnglishTexts(), document))
            state.SkipWithError("the export failed");
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["file_MB"] = static_cast<double>(file.size()) / (1 << 20);
    state.counters["document_MB"] = static_cast<double>(document.size()) / (1 << 20);
}
BENCHMARK(BM_ExportProfileJson)
    ->ArgNames({"largest", "fresh"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ImportProfileJson(benchmark::State& state)
{
    const std::string file = FileOf(state.range(0) != 0);
    std::string document;
    profiles::ExportProfileJson(file, EnglishTexts(), document);
    if (profiles::ImportProfileJson(document, {}, EnglishTexts()).fileBytes != file)
        state.SkipWithError("the import gave another file");
    for (auto _ : state) {
        const profiles::ProfileJsonImport imported = profiles::ImportProfileJson(document, {}, EnglishTexts());
        benchmark::DoNotOptimize(imported.fileBytes.data());
    }
    state.counters["document_MB"] = static_cast<double>(document.size()) / (1 << 20);
}
BENCHMARK(BM_ImportProfileJson)->ArgName("largest")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
