// The G keys' records of the three profiles, with their texts: the part of the profiles that the
// keyboard keeps no place for. The program keeps them in its files and performs them itself, so a
// read of the keyboard, which knows nothing of them, must not take them away.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "model/key_record.h"
#include "profiles/profile_data.h"

namespace tavrin::profiles {

inline constexpr int kProfilesWithGKeys = 3;
inline constexpr std::size_t kGRecordsPerProfile = 2 * model::kGRecordsPerBank;

struct GKeyAssignments {
    std::array<model::KeyRecord, kProfilesWithGKeys * kGRecordsPerProfile> records{};
    std::array<std::optional<std::u16string>, kProfilesWithGKeys * kGRecordsPerProfile> texts;
};

// Both under the data's lock. Put writes the G keys that `kept` assigns, with their texts; the
// others keep what `data` holds (as read from the keyboard: their default, with their G code).
GKeyAssignments TakeGKeyAssignments(ProfileData& data);
void PutGKeyAssignments(const GKeyAssignments& kept, ProfileData& data);

// The G keys' assignments of the profile file at `path`; nothing when it cannot be read.
std::optional<GKeyAssignments> GKeyAssignmentsOfFile(const std::string& path);

// The G keys of the three profiles that do something else than their default (nothing).
std::size_t CountGKeyAssignments(ProfileData& data);
std::size_t CountGKeyAssignments(const GKeyAssignments& kept);

}  // namespace tavrin::profiles
