/*
 * Reads /proc/self/smaps into one MappingPages record per mapping, then drops with
 * madvise(MADV_DONTNEED) the resident pages of those mappings that PagesComeBackFromTheirFile
 * accepts. ReadMappingPages starts a record at each header line and fills the latest record from
 * the field lines that follow it. Parsing ends at the first line that is neither a valid header
 * nor a field, so the records read up to there are kept. ReleaseFilePagesUntilUsed drops nothing
 * when a tracer is attached or when the status file gives no answer.
 */
#include "resident_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavrin::platform {
namespace {

// "start-end perms offset dev inode [path]"; false when the line is not a mapping's header.
bool ReadHeader(const std::string& line, MappingPages& mapping)
{
    std::istringstream fields(line);
    std::string range, offset, device;
    // The offset and device fields must be present but are not used; permissions must be exactly
    // four characters such as "r-xp".
    if (!(fields >> range >> mapping.permissions >> offset >> device >> mapping.inode))
        return false;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos || mapping.permissions.size() != 4)
        return false;
    const char* text = range.data();
    // Both halves are hexadecimal and must each be used up to the last character: "7f00-7f10"
    // gives 0x7f00 to 0x7f10, while "7f10-7f00" or "7f00-7f1g" is rejected.
    const auto first = std::from_chars(text, text + dash, mapping.start, 16);
    const auto second = std::from_chars(text + dash + 1, text + range.size(), mapping.end, 16);
    if (first.ec != std::errc{} || first.ptr != text + dash || second.ec != std::errc{}
        || second.ptr != text + range.size() || mapping.end <= mapping.start)
        return false;
    // The path is the rest of the line, spaces included, as in "/lib/x.so (deleted)"; it stays
    // empty for a mapping without one.
    std::getline(fields >> std::ws, mapping.path);
    return true;
}

// "Name:   12 kB" into `kilobytes` when the line is that field.
bool ReadKilobytes(const std::string& line, std::string_view name, std::size_t& kilobytes)
{
    // The name must be followed directly by ':', so "RssFile:" does not count as "Rss" and
    // "AnonHugePages:" does not count as "Anonymous".
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != ':')
        return false;
    std::size_t at = line.find_first_not_of(' ', name.size() + 1);
    if (at == std::string::npos)
        return false;
    // Parsing stops at " kB"; an unparsable number leaves `kilobytes` unchanged, but the line
    // still counts as that field.
    std::from_chars(line.data() + at, line.data() + line.size(), kilobytes);
    return true;
}

// Headers start with a lower-case hexadecimal address, field lines with a capitalised name.
bool IsHeader(const std::string& line)
{
    return !line.empty() && ((line[0] >= '0' && line[0] <= '9') || (line[0] >= 'a' && line[0] <= 'f'));
}

bool IsField(const std::string& line)
{
    return !line.empty() && line[0] >= 'A' && line[0] <= 'Z' && line.find(':') != std::string::npos;
}

bool BeingDebugged()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    return true;  // unknown: leave everything as it is
}

}  // namespace

std::vector<MappingPages> ReadMappingPages(std::istream& smaps)
{
    std::vector<MappingPages> mappings;
    for (std::string line; std::getline(smaps, line);) {
        if (IsHeader(line)) {
            MappingPages mapping;
            if (!ReadHeader(line, mapping))
                break;
            mappings.push_back(std::move(mapping));
            continue;
        }
        // A field before any header, or a line of neither kind, ends the list.
        if (mappings.empty() || !IsField(line))
            break;
        MappingPages& current = mappings.back();
        if (ReadKilobytes(line, "Rss", current.residentKilobytes)
            || ReadKilobytes(line, "Anonymous", current.anonymousKilobytes))
            continue;
        if (line.rfind("VmFlags:", 0) == 0) {
            // The first eight characters are "VmFlags:"; each blank-separated word after them is
            // one flag.
            std::istringstream flags(line.substr(8));
            for (std::string flag; flags >> flag;)
                current.flags.push_back(flag);
        }
    }
    return mappings;
}

bool PagesComeBackFromTheirFile(const MappingPages& mapping)
{
    const auto hasFlag = [&](std::string_view flag) {
        return std::find(mapping.flags.begin(), mapping.flags.end(), flag) != mapping.flags.end();
    };
    // wr: writable; io, pf: device memory; lo: locked; dc: nothing to come back from.
    const bool ordinary = !hasFlag("wr") && !hasFlag("io") && !hasFlag("pf") && !hasFlag("lo") && !hasFlag("dc");
    // permissions[1] is the write bit, so '-' means read-only; inode 0 and paths that are not
    // absolute are not backed by a file.
    return mapping.permissions[1] == '-' && mapping.inode != 0 && mapping.path.starts_with('/')
        && !mapping.path.starts_with("/dev/") && !mapping.path.ends_with(" (deleted)")
        && mapping.anonymousKilobytes == 0 && mapping.residentKilobytes > 0 && ordinary;
}

ReleasedPages ReleaseFilePagesUntilUsed()
{
    ReleasedPages released;
    if (BeingDebugged())
        return released;
    std::ifstream smaps("/proc/self/smaps");
    for (const MappingPages& mapping : ReadMappingPages(smaps)) {
        if (!PagesComeBackFromTheirFile(mapping))
            continue;
        // When madvise fails, the mapping is not counted.
        if (::madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) != 0)
            continue;
        ++released.mappings;
        // The sum uses the Rss value read before the drop.
        released.kilobytes += mapping.residentKilobytes;
    }
    return released;
}

}  // namespace tavrin::platform
