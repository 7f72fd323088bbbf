// Sending the key assignments and macros to the keyboard, and reading its macros back.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/device_commands.h"
#include "device/result_codes.h"
#include "model/key_assignment.h"
#include "model/macro_block.h"
#include "profiles/active_profile.h"

namespace tavrin::profiles {

struct ProfileData;

// The download's two messages for the user, as language keys.
inline constexpr const char* kMacroSpaceExceeded = "IDS_MACRO_SPACE_EXCEEDED";
inline constexpr const char* kMacroNamesDropped = "IDS_MACRO_NAMES_DROPPED";

// The steps of a download, in the order they run; a result names the first one that failed.
enum class DownloadStep {
    None,           // nothing failed
    NoData,         // the working copy has no key area
    Memory,         // memory for the snapshot or the block was lacking
    MacroSpace,     // the macros do not fit the keyboard's memory even without names
    Busy,           // another thread or program kept the keyboard too long: nothing was sent
    ActiveProfile,  // the active profile could not be read
    DefaultMode,    // the keyboard runs its default mode: there is no profile to write
    Begin,
    MacroArea,
    KeyMap,
    End,
    OutOfTurn,  // an answer came out of turn: what the keyboard took cannot be trusted
};

struct DownloadResult {
    DownloadStep failedStep = DownloadStep::None;
    int device = device::kDeviceOk;  // what the failing command returned
    int profile = -1;                // the key map that failed to be written
    bool keyboardChanged = false;    // the bracket was opened: what the keyboard holds may have changed
    // Messages for the user (language keys), shown by the caller once the keyboard and the profile
    // data are let go: nobody may wait for a person while holding them.
    std::vector<std::string> messages;
    bool Succeeded() const { return failedStep == DownloadStep::None; }
};

inline DownloadResult FailedDownload(DownloadStep step, int device = device::kDeviceOk, int profile = -1)
{
    DownloadResult result;
    result.failedStep = step;
    result.device = device;
    result.profile = profile;
    return result;
}

// What failed, in words, for messages: "writing the key map of profile 2 failed: ...".
std::string DescribeDownload(const DownloadResult& result);

// Which key maps a download writes.
enum class KeyMaps {
    Active,   // the active profile's (the keyboard is asked which runs)
    All,      // all three profiles'
    Changed,  // every profile's whose map differs from what the keyboard is known to hold
};

class MacroDownload {
public:
    MacroDownload(device::DeviceCommands& commands, ActiveProfile& activeProfile, model::DefaultKeyBlock& defaults)
        : commands_(commands)
        , activeProfile_(activeProfile)
        , defaults_(defaults)
    {
    }

    // The keyboard's macro memory in bytes (128 × the identity block's byte 11); 0 until read.
    void SetCapacity(std::uint32_t bytes) { capacity_ = bytes; }
    std::uint32_t Capacity() const { return capacity_.load(); }

    // Writes the applied copy's macro block and the key block of the active profile, or of all
    // three, inside one write bracket. Macro positions come from the working copy's list, read
    // under its lock (taken before the applied one). Succeeds only when every write of the bracket
    // succeeded: the first failure stops the writes, the end command still goes out so that the
    // keyboard leaves its transfer state, and the result names the step that failed. The keyboard
    // is held from the first read of the active profile to the end command; the profile data only
    // while the blocks are made.
    DownloadResult DownloadKeysAndMacros(ProfileData& working, ProfileData& applied, KeyMaps which);
    DownloadResult DownloadKeysAndMacros(ProfileData& working, ProfileData& applied, bool allProfiles)
    {
        return DownloadKeysAndMacros(working, applied, allProfiles ? KeyMaps::All : KeyMaps::Active);
    }

    // What the keyboard holds, as far as this program knows: each profile's key map as it was last
    // read or written. A map is not known before the first read, after a write of it failed, and
    // once another program or the keyboard itself may have changed it; a download of the changed
    // maps writes the maps not known.
    void KnowKeyMaps(const std::array<model::KeyBlockBytes, 3>& maps);
    void ForgetKeyMaps();
    // Whether any of the working copy's key maps differs from (or is not known to be) what the
    // keyboard holds. Takes the working lock.
    bool KeyMapsWaiting(ProfileData& working) const;

    // The keyboard's macros: an empty list when it holds none, nothing when a read fails. Records
    // without a name get `namePrefix` and their position + 1.
    std::optional<model::MacroList> ReadMacroBlock(std::u16string_view namePrefix);

private:
    device::DeviceCommands& commands_;
    ActiveProfile& activeProfile_;
    model::DefaultKeyBlock& defaults_;
    std::atomic<std::uint32_t> capacity_{0};
    mutable std::mutex knownLock_;  // the keyboard worker writes, the window's thread asks
    std::array<std::optional<model::KeyBlockBytes>, 3> known_;
};

}  // namespace tavrin::profiles
