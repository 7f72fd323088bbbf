/*
 * Describes a download's result in words, encodes the three user profiles' key maps, and runs the
 * keyboard traffic that writes the macro area and key maps or reads the macro area back.
 * DownloadKeysAndMacros builds its blocks under both profile-data locks and releases them before
 * holding the keyboard bracket for the begin command, the macro area, the chosen maps and the end
 * command. known_, under knownLock_, holds each map as last written or as given to KnowKeyMaps.
 * KeyMapsWaiting compares the working copy against it, and a failed or out-of-turn write clears
 * entries.
 */
#include "profiles/macro_download.h"

#include "device/device_identity.h"
#include "device/result_codes.h"
#include "model/little_endian.h"
#include "profiles/profile_data.h"

namespace tavrin::profiles {

using namespace tavrin::model;

std::string DescribeDownload(const DownloadResult& result)
{
    // Built for every result, but only the four steps answered by a device command append it: a
    // colon, then the text of the code that command returned.
    const std::string reason = ": " + device::DeviceResultText(result.device);
    switch (result.failedStep) {
    case DownloadStep::None:
        return "written";
    case DownloadStep::NoData:
        return "there are no assignments to write";
    case DownloadStep::Memory:
        return "memory was lacking";
    case DownloadStep::MacroSpace:
        return "the macros do not fit the keyboard's memory";
    case DownloadStep::Busy:
        return "another program kept the keyboard busy, so nothing was written";
    case DownloadStep::ActiveProfile:
        return "reading the active profile failed";
    case DownloadStep::DefaultMode:
        return "the keyboard runs its default mode, so no profile is active";
    case DownloadStep::Begin:
        return "opening the transfer (begin command) failed" + reason;
    case DownloadStep::MacroArea:
        return "writing the macros failed" + reason;
    case DownloadStep::KeyMap:
        // result.profile counts from zero, so a failure of the map at index 1 reads "profile 2".
        return "writing the key map of profile " + std::to_string(result.profile + 1) + " failed" + reason;
    case DownloadStep::End:
        return "closing the transfer (end command) failed" + reason;
    case DownloadStep::OutOfTurn:
        return "the keyboard answered out of turn, so what it took cannot be trusted";
    }
    // Reached only for a failedStep value outside the listed ones, since the switch returns for
    // each listed step.
    return "failed";
}

namespace {

// One key map for each record block except the last; below, a profile number of kProfiles or more
// counts as the default mode.
constexpr int kProfiles = kRecordBlocks - 1;

// The three key maps of a working copy, as the keyboard would receive them; under its lock.
std::array<KeyBlockBytes, kProfiles> EncodeKeyMaps(
    const ProfileData& records, const MacroList& positions, const KeyBlockBytes& defaults)
{
    std::array<KeyBlockBytes, kProfiles> maps{};
    for (int profile = 0; profile < kProfiles; ++profile) {
        // Profile p's records start at RecordNumber(p, 0) and run for kRecordsPerBlock records.
        const KeyBlockRecords block(&records.records[RecordNumber(profile, 0)], kRecordsPerBlock);
        maps[static_cast<std::size_t>(profile)] = EncodeKeyBlock(block, positions, defaults);
    }
    return maps;
}

}  // namespace

void MacroDownload::KnowKeyMaps(const std::array<KeyBlockBytes, 3>& maps)
{
    std::lock_guard lock(knownLock_);
    for (std::size_t profile = 0; profile < maps.size(); ++profile)
        known_[profile] = maps[profile];
}

void MacroDownload::ForgetKeyMaps()
{
    std::lock_guard lock(knownLock_);
    known_ = {};
}

bool MacroDownload::KeyMapsWaiting(ProfileData& working) const
{
    std::array<KeyBlockBytes, kProfiles> maps;
    {
        std::lock_guard lock(working.lock);
        // Without a key area there is nothing to compare, so nothing counts as waiting.
        if (!working.hasKeyArea)
            return false;
        maps = EncodeKeyMaps(working, working.macros, defaults_.Get());
    }
    // The maps are encoded under the working lock, which is released before knownLock_ is taken,
    // so the two are never held together; an unknown map (nullopt) never equals encoded bytes and
    // so counts as waiting.
    std::lock_guard lock(knownLock_);
    for (std::size_t profile = 0; profile < maps.size(); ++profile)
        if (known_[profile] != maps[profile])
            return true;
    return false;
}

DownloadResult MacroDownload::DownloadKeysAndMacros(ProfileData& working, ProfileData& applied, KeyMaps which)
{
    std::vector<std::uint8_t> block;
    std::array<KeyBlockBytes, kProfiles> keyBlocks;
    bool withNames = false;
    {
        // scoped_lock takes both locks together without deadlock, whatever order other callers
        // use.
        std::scoped_lock locks(working.lock, applied.lock);
        const MacroBlockSizes sizes = ComputeMacroBlockSizes(applied.macros);
        // Refused before the keyboard is touched; while the capacity is still 0, any block of
        // nonzero size is refused here.
        if (sizes.withoutNames > capacity_.load()) {
            DownloadResult refused = FailedDownload(DownloadStep::MacroSpace);
            refused.messages.emplace_back(kMacroSpaceExceeded);
            return refused;
        }
        // Names are kept only when they fit: with a capacity of 1024, withNames 1200 and
        // withoutNames 900, the block is written without names and kMacroNamesDropped is added at
        // the end.
        withNames = sizes.withNames <= capacity_.load();
        block = EncodeMacroBlock(applied.macros, withNames, withNames ? sizes.withNames : sizes.withoutNames);
        // Macro keys name a macro by its place in the list: every profile's map is made from the
        // same list, so that a deleted or moved macro changes the keys of every profile using it.
        keyBlocks = EncodeKeyMaps(applied, working.macros, defaults_.Get());
    }
    // A single profile is written only to a user profile: an unknown one, or the default mode, is
    // refused before anything is sent.
    auto checkProfile = [](int profile) -> std::optional<DownloadResult> {
        if (profile < 0)
            return FailedDownload(DownloadStep::ActiveProfile);
        if (profile >= kProfiles)
            return FailedDownload(DownloadStep::DefaultMode);
        return std::nullopt;
    };
    device::KeyboardBracket keyboard(commands_.Link().Owner());
    // If the bracket cannot be held, Busy with kDeviceBusy is returned and nothing has been sent.
    if (!keyboard.Held())
        return FailedDownload(DownloadStep::Busy, device::kDeviceBusy);
    // The first check refuses the default mode or an unreadable profile before the begin command,
    // so the keyboard never enters its transfer state for nothing.
    if (which == KeyMaps::Active)
        if (auto refused = checkProfile(activeProfile_.ReadActiveProfile()))
            return *refused;

    // Counted before the first command, so RepliesCameInTurn can check every reply this download
    // brings.
    const device::ReplyCount before = commands_.Link().CountReplies();
    DownloadResult result;
    // Keeps only the first failure: once result has failed, later codes are ignored. It returns
    // whether everything has succeeded so far, which lets the && chain skip the remaining writes.
    auto step = [&result](DownloadStep name, int device, int profile = -1) {
        if (result.Succeeded() && device != device::kDeviceOk)
            result = FailedDownload(name, device, profile);
        return result.Succeeded();
    };
    const bool opened = step(DownloadStep::Begin, commands_.DeviceBegin());
    const bool macrosWritten = opened && step(DownloadStep::MacroArea, commands_.WriteMacroArea(block));
    std::array<bool, kProfiles> toWrite{};
    // Changed writes a map only when it differs from known_ or is unknown. For example, known_[0]
    // equal to keyBlocks[0] and known_[1] empty give toWrite {false, true, ...}.
    if (macrosWritten && which == KeyMaps::Active) {
        // Read again inside the bracket: the profile may have changed on the keyboard meanwhile.
        const int profile = activeProfile_.ReadActiveProfile();
        if (auto refused = checkProfile(profile))
            result = *refused;
        else
            toWrite[static_cast<std::size_t>(profile)] = true;
    } else if (macrosWritten) {
        std::lock_guard lock(knownLock_);
        for (std::size_t profile = 0; profile < toWrite.size(); ++profile)
            toWrite[profile] = which == KeyMaps::All || known_[profile] != keyBlocks[profile];
    }
    for (int profile = 0; profile < kProfiles && result.Succeeded(); ++profile) {
        const auto slot = static_cast<std::size_t>(profile);
        if (!toWrite[slot])
            continue;
        // The profile is passed so that a failure names the map, which DescribeDownload turns into
        // words.
        const bool written = step(DownloadStep::KeyMap, commands_.WriteKeyMapBank(keyBlocks[slot], profile), profile);
        // A map whose write failed may be half written: it is not known any more.
        std::lock_guard lock(knownLock_);
        known_[slot] = written ? std::optional(keyBlocks[slot]) : std::nullopt;
    }
    // Its own failure is recorded only when nothing failed before it.
    step(DownloadStep::End, commands_.DeviceEnd());
    if (result.Succeeded() && !commands_.Link().RepliesCameInTurn(before)) {
        // Maps just recorded as known may not be what the keyboard took, so all of them are
        // dropped.
        result = FailedDownload(DownloadStep::OutOfTurn);
        ForgetKeyMaps();
    }
    // opened is true only when the begin command succeeded.
    result.keyboardChanged = opened;
    if (!withNames && macrosWritten)
        result.messages.emplace_back(kMacroNamesDropped);
    return result;
}

std::optional<MacroList> MacroDownload::ReadMacroBlock(std::u16string_view namePrefix)
{
    // nullopt means the keyboard was busy or a read failed; an empty list means the area holds no
    // macro block.
    device::KeyboardBracket keyboard(commands_.Link().Owner());
    if (!keyboard.Held())
        return std::nullopt;
    std::vector<std::uint8_t> header(kMacroBlockHeaderSize);
    if (commands_.ReadMacroArea(header) != device::kDeviceOk)
        return std::nullopt;
    if (LoadU16(header.data()) != kMacroBlockMagic)
        return MacroList{};
    // The header's bytes 2 to 3 give the block's length; a length shorter than the header is read
    // as no macros.
    const std::size_t length = LoadU16(header.data() + 2);
    if (length < kMacroBlockHeaderSize)
        return MacroList{};
    // The second read fills a buffer of the stated length, which must be at least the header's
    // size.
    std::vector<std::uint8_t> block(length);
    if (commands_.ReadMacroArea(block) != device::kDeviceOk)
        return std::nullopt;
    return DecodeMacroBlock(block, namePrefix);
}

}  // namespace tavrin::profiles
