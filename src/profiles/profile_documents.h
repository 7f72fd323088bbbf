// Profile files and their JSON form as Back Up and Restore meet them: a file read is told apart by
// its content, a file written by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::model {
class LanguageTexts;
}

namespace tavrin::profiles {

struct ProfileData;

// Whether a backup named so is written in the JSON form: the name ends in ".json", in any case.
bool IsJsonFileName(std::string_view path);

// Writes `data` to `path` in the JSON form, whole or not at all; a new file is the user's only.
bool SaveProfileJsonFile(const std::string& path, ProfileData& data, const model::LanguageTexts& english);

// Whether the file at `path` begins as a JSON document does; false when it cannot be read.
bool FileHoldsJson(const std::string& path);

// Makes `loaded` from the JSON document at `path`; a document without "whole" changes what it names
// in `base`'s profiles. False, with what is wrong in `errors`, when the document cannot be taken.
bool LoadProfileJsonFile(const std::string& path, ProfileData& base, ProfileData& loaded,
    const model::LanguageTexts& english, std::vector<std::string>& errors);

// The first `shown` errors one per line, then how many more there are.
std::string ListJsonErrors(const std::vector<std::string>& errors, std::size_t shown = 8);

}  // namespace tavrin::profiles
