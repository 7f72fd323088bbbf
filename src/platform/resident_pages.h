// Giving back the resident pages that only the shown window needed, once it has gone to the tray.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tavrin::platform {

// One mapping of /proc/self/smaps, with what decides whether its pages may be dropped.
struct MappingPages {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;  // "r-xp"
    std::uint64_t inode = 0;
    std::string path;
    std::size_t residentKilobytes = 0;
    std::size_t anonymousKilobytes = 0;  // private copies of pages written since they were mapped
    std::vector<std::string> flags;      // VmFlags
};

// The mappings listed in smaps text; a malformed entry ends the list there.
std::vector<MappingPages> ReadMappingPages(std::istream& smaps);

// True when dropping the mapping's resident pages loses nothing: a read-only mapping of a regular
// file (program and library code, constant data, fonts) with no page of its own, so that each page
// comes back from the page cache on its next use. Never a device, a locked or an I/O mapping.
bool PagesComeBackFromTheirFile(const MappingPages& mapping);

struct ReleasedPages {
    std::size_t mappings = 0;
    std::size_t kilobytes = 0;  // resident before they were dropped
};

// Drops the resident pages of every such mapping of this process: code and data the shown window
// used stay in the page cache, so they cost a minor fault when it shows again, and the program in
// the tray keeps resident only what it touches. Nothing when the process is being debugged, since
// a debugger's breakpoints are private pages it would not expect to lose.
ReleasedPages ReleaseFilePagesUntilUsed();

}  // namespace tavrin::platform
