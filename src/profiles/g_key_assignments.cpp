/*
 * Copies the G keys' records and texts of the three profiles between ProfileData, whose records
 * are numbered by profile, and GKeyAssignments, whose arrays are packed by slot. ForEachGRecord
 * fixes the order that taking, putting and counting all use, so slot i names the same profile and
 * G key each way.
 */
#include "profiles/g_key_assignments.h"

#include <memory>
#include <mutex>
#include <new>

#include "profiles/profile_file.h"

namespace tavrin::profiles {
namespace {

template<typename Visit> void ForEachGRecord(Visit visit)
{
    // Slots run profile after profile. For example, profile 1's first G record is slot
    // kGRecordsPerProfile.
    std::size_t slot = 0;
    for (int profile = 0; profile < kProfilesWithGKeys; ++profile)
        for (std::size_t g = 0; g < kGRecordsPerProfile; ++g)
            visit(model::RecordNumber(profile, model::kFirstGRecord + g), slot++);
}

}  // namespace

GKeyAssignments TakeGKeyAssignments(ProfileData& data)
{
    GKeyAssignments kept;
    std::lock_guard lock(data.lock);
    ForEachGRecord([&](std::size_t number, std::size_t slot) {
        kept.records[slot] = data.records[number];
        kept.texts[slot] = data.texts[number];
    });
    return kept;
}

void PutGKeyAssignments(const GKeyAssignments& kept, ProfileData& data)
{
    std::lock_guard lock(data.lock);
    ForEachGRecord([&](std::size_t number, std::size_t slot) {
        // A default record in `kept` is skipped, so `data` keeps the record and text it already
        // has there.
        if (kept.records[slot].kind == model::KIND_DEFAULT)
            return;
        data.records[number] = kept.records[slot];
        data.SetText(number, kept.texts[slot]);
    });
}

std::optional<GKeyAssignments> GKeyAssignmentsOfFile(const std::string& path)
{
    try {
        // An allocation failure here is turned into nothing, like an unreadable file.
        auto data = std::make_unique<ProfileData>();
        if (!LoadProfileFile(path, *data))
            return std::nullopt;
        return TakeGKeyAssignments(*data);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::size_t CountGKeyAssignments(ProfileData& data)
{
    std::lock_guard lock(data.lock);
    std::size_t count = 0;
    // Counts the same way as the overload for GKeyAssignments, but reads `data` under its lock.
    ForEachGRecord([&](std::size_t number, std::size_t) {
        if (data.records[number].kind != model::KIND_DEFAULT)
            ++count;
    });
    return count;
}

std::size_t CountGKeyAssignments(const GKeyAssignments& kept)
{
    std::size_t count = 0;
    for (const model::KeyRecord& record : kept.records)
        if (record.kind != model::KIND_DEFAULT)
            ++count;
    return count;
}

}  // namespace tavrin::profiles
