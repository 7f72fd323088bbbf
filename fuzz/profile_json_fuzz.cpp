// JSON documents come from anywhere: any bytes must read without reading outside them, hang or
// holding more than the form's bounds, and whatever a document makes must export and import again
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/language_texts.h"
#include "profiles/profile_json.h"

namespace {

// English, from the language files in the source tree; the settings are never asked.
const tavrin::model::LanguageTexts& English()
{
    class English final : public tavrin::model::LanguageIdStore {
    public:
        std::uint32_t StoredLanguageId() override { return tavrin::model::kDefaultLanguage; }
        void StoreLanguageId(std::uint32_t) override { }
    };
    static English settings;
    static const tavrin::model::LanguageTexts texts(TAVRIN_DATA_FOLDER "/", settings, tavrin::model::kDefaultLanguage);
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrin::profiles;
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const ProfileJsonImport imported = ImportProfileJson(document, {}, English());
    if (!imported.Succeeded()) {
        if (!imported.fileBytes.empty())
            std::abort();  // a rejected document makes nothing
        return 0;
    }
    std::string exported;
    if (!ExportProfileJson(imported.fileBytes, English(), exported))
        std::abort();
    const ProfileJsonImport again = ImportProfileJson(exported, {}, English());
    if (!again.Succeeded() || again.fileBytes != imported.fileBytes)
        std::abort();
    return 0;
}
