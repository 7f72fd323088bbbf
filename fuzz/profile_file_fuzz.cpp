// Profile files come from anywhere: any bytes must check, validate and load without reading outside
// them or holding more than the bounded texts, and whatever loads must save and load again to the
// same macros and texts. The file is read from memory through the loader's own stream reader, so
// that a run touches no disk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "profiles/profile_file.h"

namespace {

// In one pass, byte for byte: every text within the bound, and the same texts in both copies. Up to
// 2048 texts compared unit by unit, every comparison instrumented, would take most of a run.
bool BoundedAndSame(const tavrin::profiles::ProfileData& a, const tavrin::profiles::ProfileData& b)
{
    for (std::size_t r = 0; r < a.texts.size(); ++r) {
        const auto& left = a.texts[r];
        const auto& right = b.texts[r];
        if (left.has_value() != right.has_value())
            return false;
        if (left
            && (left->size() > tavrin::profiles::kMaxTextUnits || left->size() != right->size()
                || std::memcmp(left->data(), right->data(), left->size() * sizeof(char16_t)) != 0))
            return false;
    }
    return true;
}

// The two copies a run loads into, made once: a fresh pair for every input would spend most of
// the run obtaining and clearing their memory.
tavrin::profiles::ProfileData& Cleared(std::unique_ptr<tavrin::profiles::ProfileData>& data)
{
    if (!data)
        data = std::make_unique<tavrin::profiles::ProfileData>();
    tavrin::profiles::ClearProfileData(*data);
    return *data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrin::profiles;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckProfileFileBytes(bytes);

    if (size >= kFileHeaderSize) {
        std::array<std::uint8_t, kFileHeaderSize> header{};
        std::memcpy(header.data(), data, header.size());
        FileHeaderPassesChecks(header);
    }
    static std::unique_ptr<ProfileData> loadedCopy, reloadedCopy;
    ProfileData& loaded = Cleared(loadedCopy);
    bool decoded = false;
    // A stream over no bytes at all cannot be opened: those load as the bytes they are.
    if (std::FILE* file = size > 0 ? ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : nullptr) {
        decoded = LoadProfileStream(file, loaded);
        std::fclose(file);
    } else {
        decoded = DecodeProfileFile(bytes, loaded);
    }
    if (!decoded) {
        if (loaded.textBytes != 0 || !loaded.macros.empty())
            std::abort();  // a failed load leaves default data, never a half-filled copy
        return 0;          // whose round trip is the same for every input
    }
    // However many records share one long text, each keeps at most the bound (checked below).
    if (loaded.textBytes > kMaxTextAreaBytes)
        std::abort();

    const std::optional<std::string> again = EncodeProfileFile(loaded);
    if (!again)
        std::abort();
    ProfileData& reloaded = Cleared(reloadedCopy);
    if (!DecodeProfileFile(*again, reloaded) || reloaded.macros != loaded.macros || !BoundedAndSame(reloaded, loaded)
        || reloaded.textBytes != loaded.textBytes)
        std::abort();
    return 0;
}
