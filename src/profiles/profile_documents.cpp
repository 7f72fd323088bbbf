/*
 * Saves and loads profile data in its JSON form by going through the binary profile file. Saving
 * encodes the data into file bytes under its lock, exports them as a JSON document and writes that
 * atomically. Loading reads the document, encodes base as the file that the document modifies,
 * imports the two, and decodes the result into loaded under loaded's lock. The other functions
 * tell a JSON file apart by its content, or by its name when writing.
 */
#include "profiles/profile_documents.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/atomic_file.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"

namespace tavrin::profiles {

namespace {

constexpr std::string_view kJsonSuffix = ".json";
// Enough for a byte order mark and the white space before the first '{' of any document written
// by a person.
constexpr std::size_t kJsonSniffBytes = 4096;

// The lock is held only while encoding; nullopt comes from EncodeProfileFile, for example when
// there is no key area.
std::optional<std::string> Encoded(ProfileData& data)
{
    std::lock_guard lock(data.lock);
    return EncodeProfileFile(data);
}

}  // namespace

bool IsJsonFileName(std::string_view path)
{
    if (path.size() < kJsonSuffix.size())
        return false;
    const std::string_view end = path.substr(path.size() - kJsonSuffix.size());
    // Lowers only ASCII capitals in the path, so "A.JSON" matches; a path shorter than five
    // characters never does.
    return std::equal(end.begin(), end.end(), kJsonSuffix.begin(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; });
}

bool SaveProfileJsonFile(const std::string& path, ProfileData& data, const model::LanguageTexts& english)
{
    const std::optional<std::string> bytes = Encoded(data);
    std::string document;
    std::string error;
    // Macros and texts can hold what the user typed, as in a profile file.
    return bytes && ExportProfileJson(*bytes, english, document)
        && platform::WriteFileAtomically(path, document, error, true, platform::NewFileAccess::Private);
}

bool FileHoldsJson(const std::string& path)
{
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file)
        return false;
    std::string start(kJsonSniffBytes, '\0');
    // A shorter file leaves only the bytes read, so an empty file passes an empty string to
    // LooksLikeJson.
    start.resize(std::fread(start.data(), 1, start.size(), file));
    std::fclose(file);
    return LooksLikeJson(start);
}

bool LoadProfileJsonFile(const std::string& path, ProfileData& base, ProfileData& loaded,
    const model::LanguageTexts& english, std::vector<std::string>& errors)
{
    const std::optional<std::string> document = platform::ReadRegularFile(path, kJsonDocumentReadLimit);
    if (!document) {
        errors = {path + ": cannot be read, or larger than any profile document"};
        return false;
    }
    // base's lock is released before loaded's is taken below, so the two are never held at once.
    const std::optional<std::string> baseFile = Encoded(base);
    if (!baseFile) {
        errors = {"memory was lacking"};
        return false;
    }
    ProfileJsonImport imported = ImportProfileJson(*document, *baseFile, english);
    if (!imported.Succeeded()) {
        errors = std::move(imported.errors);
        return false;
    }
    std::lock_guard lock(loaded.lock);
    // On failure, DecodeProfileFile leaves loaded as the default profile.
    if (!DecodeProfileFile(imported.fileBytes, loaded)) {
        errors = {"memory was lacking"};
        return false;
    }
    return true;
}

std::string ListJsonErrors(const std::vector<std::string>& errors, std::size_t shown)
{
    std::string list;
    // With ten errors and shown 8, this gives eight lines followed by "(+2)".
    for (std::size_t i = 0; i < errors.size() && i < shown; ++i)
        list.append(i ? "\n" : "").append(errors[i]);
    if (errors.size() > shown)
        list.append("\n(+").append(std::to_string(errors.size() - shown)).append(")");
    return list;
}

}  // namespace tavrin::profiles
