/*
 * Keeps the program's settings in INI-style files through the platform's private-profile helpers.
 * SettingsKey stores typed values in one section with "dword:" and "sz:" prefixes, rewriting a bad
 * number with its fallback; FrameworkSettings reads and writes any section of one file, doing
 * nothing when it has no path; CIniFile is the skinned windows' helper. The record-delays option
 * is read from a fixed entry or a language-dependent one and always written back under the fixed
 * entry.
 */
#include "profiles/settings_store.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/private_profile.h"

namespace tavrin::profiles {
namespace {

// The key file holds one section; values carry their type as a prefix, as in a registry export.
constexpr const char* kKeySection = "Values";
constexpr std::string_view kNumberPrefix = "dword:";
constexpr std::string_view kStringPrefix = "sz:";

// Only "dword:" and exactly 8 hex digits pass: "dword:0000001a" gives 26, while "dword:1a",
// "dword:0000001g" or a missing prefix give nothing.
std::optional<std::uint32_t> ParseNumberValue(std::string_view text)
{
    if (text.substr(0, kNumberPrefix.size()) != kNumberPrefix)
        return std::nullopt;
    text.remove_prefix(kNumberPrefix.size());
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Eight hex digits always fit 32 bits, so no out-of-range error can pass this check.
    if (text.size() != 8 || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

bool SettingsKey::Open(const std::string& path)
{
    std::error_code error;
    const auto folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        // A cleared path makes IsOpen false, so every later read returns its fallback without
        // writing.
        path_.clear();
        return false;
    }
    path_ = path;
    return true;
}

std::uint32_t SettingsKey::ReadNumber(std::string_view name, std::uint32_t fallback)
{
    if (!IsOpen())
        return fallback;
    const std::string stored = platform::GetPrivateProfileString(kKeySection, name, "", path_, 64);
    if (const auto number = ParseNumberValue(stored))
        return *number;
    // A missing or mistyped value is replaced on disk by the fallback, so a "sz:" value under a
    // number's name is overwritten.
    WriteNumber(name, fallback);
    return fallback;
}

bool SettingsKey::WriteNumber(std::string_view name, std::uint32_t value)
{
    if (!IsOpen())
        return false;
    char text[32];
    // Always 8 lowercase digits, the form ParseNumberValue accepts: 26 is written as
    // "dword:0000001a".
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    return platform::WritePrivateProfileString(kKeySection, name, std::string_view(text), path_);
}

bool SettingsKey::WriteString(std::string_view name, std::string_view value)
{
    if (!IsOpen())
        return false;
    return platform::WritePrivateProfileString(
        kKeySection, name, std::string(kStringPrefix) + std::string(value), path_);
}

std::string FrameworkSettings::GetSetting(
    std::string_view section, std::string_view entry, std::string_view fallback) const
{
    // With no path the fallback is returned without touching any file.
    if (path_.empty())
        return std::string(fallback);
    return platform::GetPrivateProfileString(section, entry, fallback, path_, 4096);
}

bool FrameworkSettings::WriteSetting(std::string_view section, std::string_view entry, std::string_view text)
{
    return !path_.empty() && platform::WritePrivateProfileString(section, entry, text, path_);
}

int FrameworkSettings::GetSettingNumber(std::string_view section, std::string_view entry, int fallback) const
{
    if (path_.empty())
        return fallback;
    return platform::GetPrivateProfileInt(section, entry, fallback, path_);
}

bool FrameworkSettings::WriteSettingFlag(std::string_view section, std::string_view entry, int value)
{
    // Only 1 stores "1": a value of 2 stores "0".
    return WriteSetting(section, entry, value == 1 ? "1" : "0");
}

bool ReadRecordDelays(FrameworkSettings& settings, std::string_view legacyEntry)
{
    std::string_view entry = kRecordDelaysEntry;
    // The legacy entry is consulted only while the fixed entry is missing or empty.
    if (settings.GetSetting(kProfilesSection, entry, "").empty() && !legacyEntry.empty())
        entry = legacyEntry;
    // Only exactly 1 is on; "5" reads as off.
    const bool on = settings.GetSettingNumber(kProfilesSection, entry, 0) == 1;
    // Writing back means the next read finds the fixed entry and no longer depends on the language
    // chosen.
    WriteRecordDelays(settings, on);
    return on;
}

bool WriteRecordDelays(FrameworkSettings& settings, bool on)
{
    return settings.WriteSettingFlag(kProfilesSection, kRecordDelaysEntry, on ? 1 : 0);
}

void CIniFile::SetPath(std::string_view path)
{
    // The path is cut by UTF-16 units, not bytes, to at most kPathLimit.
    path_ = platform::CutToUtf16Units(path, kPathLimit);
}

std::optional<std::string> CIniFile::GetString(
    std::string_view section, std::string_view key, std::string_view fallback) const
{
    std::string value = platform::GetPrivateProfileString(section, key, fallback, path_, kValueLimit + 1);
    // An empty value gives nothing, whether the entry is missing with an empty fallback or present
    // but empty.
    if (value.empty())
        return std::nullopt;
    return value;
}

bool CIniFile::SetString(std::string_view section, std::string_view key, std::string_view text)
{
    return platform::WritePrivateProfileString(section, key, text, path_);
}

}  // namespace tavrin::profiles
