// The JSON form of a profile file, for people and version control: a document named by "format"
// and "version", the three profiles' assignments by key name (one per line), the G keys of each
// bank, the colour-key marks, and the macros with their actions. Whatever of a file the readable
// part does not say (the fourth block, reserved fields, bytes past a macro's last action, a text
// area laid out otherwise) is carried as "raw" bytes, so that importing an exported file gives it
// back byte for byte. docs/profile-json.md describes the form; data/profile-json.schema.json is its
// JSON Schema.
//
// A document with "whole": true describes whole profiles (what it leaves out is at its default); a
// document without it changes only what it names in a base file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::model {
class LanguageTexts;
}

namespace tavrin::profiles {

// Documents are read up to this size: the largest profile file's document, with every text written
// in escapes and its whole text area in raw bytes, stays well under it.
inline constexpr std::size_t kJsonDocumentReadLimit = std::size_t{128} << 20;

// The document for a profile file's bytes, which ValidateProfileFile would accept; false (and
// nothing in `out`) for bytes that do not decode.
bool ExportProfileJson(std::string_view fileBytes, const model::LanguageTexts& english, std::string& out);

struct ProfileJsonImport {
    // "path: what is wrong", e.g. profiles[1].keys["Caps Lock"]: unknown function "Coppy"; empty
    // when the document was taken.
    std::vector<std::string> errors;
    // The profile file the document gives: its raw bytes applied, with its header's checks passed.
    std::string fileBytes;
    // Whether the document said "whole": true (a document that did not changes a base file).
    bool whole = false;
    bool Succeeded() const { return errors.empty(); }
};

// Reads a whole document before it makes anything: any error leaves fileBytes empty. `baseFile`
// is the profile file that a document without "whole" changes (empty: a fresh file); a whole
// document ignores it.
ProfileJsonImport ImportProfileJson(
    std::string_view document, std::string_view baseFile, const model::LanguageTexts& english);

// Whether bytes look like a JSON document rather than a profile file: the first character that is
// not white space (or a UTF-8 byte order mark) is '{'. A profile file starts with its magic 0x4446.
bool LooksLikeJson(std::string_view bytes);

}  // namespace tavrin::profiles
