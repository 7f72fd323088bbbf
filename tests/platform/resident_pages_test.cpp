// Dropping resident pages once the window is hidden: only pages that come back unchanged from
// their file go, and whatever the process wrote stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/resident_pages.h"
#include "support/temporary_folder.h"

namespace tavrin::platform {
namespace {

// Builds a two-page, 8 kB-resident mapping of a file (inode 42) with no anonymous pages and
// without the "lo" or "io" flags. Each case below changes one of these.
MappingPages Mapping(std::string permissions, std::string path, std::size_t anonymous = 0,
    std::vector<std::string> flags = {"rd", "mr", "mw", "me"})
{
    MappingPages mapping;
    mapping.start = 0x1000;
    mapping.end = 0x3000;
    mapping.permissions = std::move(permissions);
    mapping.inode = 42;
    mapping.path = std::move(path);
    mapping.residentKilobytes = 8;
    mapping.anonymousKilobytes = anonymous;
    mapping.flags = std::move(flags);
    return mapping;
}

TEST(ResidentPages, OnlyUnwrittenReadOnlyFileMappingsAreDropped)
{
    struct Case {
        const char* what;
        MappingPages mapping;
        bool dropped;
    };
    // Anonymous memory has both an empty path and inode 0.
    MappingPages anonymous = Mapping("r--p", "");
    anonymous.inode = 0;
    // Only mappings without 'w' in their permissions, with no anonymous kilobytes, backed by a
    // real file path, and without "lo" or "io" are dropped. The 4 anonymous kB of the
    // relocated-data case are copy-on-write pages the process wrote, which a drop would lose.
    const Case cases[] = {
        {"library code", Mapping("r-xp", "/usr/lib/libQt6Gui.so.6"), true},
        {"a font", Mapping("r--s", "/usr/share/fonts/DejaVuSans.ttf"), true},
        {"relocated data made read-only", Mapping("r--p", "/usr/lib/libQt6Gui.so.6", 4), false},
        {"writable data", Mapping("rw-p", "/usr/lib/libQt6Gui.so.6"), false},
        {"anonymous memory", anonymous, false},
        {"the stack or vdso", Mapping("r-xp", "[vdso]"), false},
        {"a device", Mapping("r--s", "/dev/dri/card0"), false},
        {"a deleted or memfd file", Mapping("r--p", "/memfd:wayland-shm (deleted)"), false},
        {"locked pages", Mapping("r-xp", "/usr/bin/tavrin", 0, {"rd", "ex", "lo"}), false},
        {"device memory", Mapping("r--s", "/usr/bin/x", 0, {"rd", "io", "pf"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PagesComeBackFromTheirFile(c.mapping), c.dropped) << c.what;
}

TEST(ResidentPages, SmapsTextIsReadUntilItStopsMakingSense)
{
    // Each mapping starts at a header line, and the field lines that follow belong to it. The
    // second header ends in a space and has no path, and the third path holds a space. The "zz-yy"
    // header cannot be parsed, so reading stops there and the well-formed mapping after it is not
    // returned, which leaves three mappings.
    std::istringstream smaps(R"(55d0c0a00000-55d0c0a02000 r-xp 00001000 fe:01 1311 /usr/bin/tavrin
Size:                  8 kB
Rss:                   8 kB
Anonymous:             0 kB
VmFlags: rd ex mr mw me
7f0000000000-7f0000021000 rw-p 00000000 00:00 0 
Rss:                 132 kB
Anonymous:           132 kB
VmFlags: rd wr mr mw me ac
7f0000100000-7f0000101000 r--p 00000000 fe:01 99 /usr/share/with space.ttf
Rss:                   4 kB
zz-yy r--p 0 0 0 /broken
7f0000200000-7f0000201000 r--p 00000000 fe:01 98 /after/the/break
)");
    const std::vector<MappingPages> mappings = ReadMappingPages(smaps);
    ASSERT_EQ(mappings.size(), 3u);
    EXPECT_EQ(mappings[0].start, 0x55d0c0a00000u);
    EXPECT_EQ(mappings[0].end, 0x55d0c0a02000u);
    EXPECT_EQ(mappings[0].path, "/usr/bin/tavrin");
    EXPECT_EQ(mappings[0].residentKilobytes, 8u);
    EXPECT_EQ(mappings[0].flags, (std::vector<std::string>{"rd", "ex", "mr", "mw", "me"}));
    EXPECT_TRUE(mappings[1].path.empty());
    EXPECT_EQ(mappings[1].inode, 0u);
    EXPECT_EQ(mappings[1].anonymousKilobytes, 132u);
    EXPECT_EQ(mappings[2].path, "/usr/share/with space.ttf");

    // A field line before any header, then an unreadable line, yields no mapping at all.
    std::istringstream garbage("Rss: 4 kB\n\x01\x02-\n");
    EXPECT_TRUE(ReadMappingPages(garbage).empty());
}

// Reads this process's own smaps and returns the Rss of the mapping that starts exactly at the
// address, or 0 when no mapping starts there.
std::size_t ResidentKilobytesAt(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    for (const MappingPages& mapping : ReadMappingPages(smaps))
        if (mapping.start == reinterpret_cast<std::uintptr_t>(address))
            return mapping.residentKilobytes;
    return 0;
}

// A real file mapped as a library maps its code and its relocated data: the code's pages go and
// come back the same, the data written before it was made read-only stays as written.
TEST(ResidentPages, ReleasedCodePagesComeBackAndWrittenPagesStay)
{
    testing::TemporaryFolder folder;
    const std::string path = folder.File("mapped");
    const long page = ::sysconf(_SC_PAGESIZE);
    // Four pages. The file is written twice that long, so the code mapping covers its first half
    // and the data mapping its second.
    const std::size_t size = static_cast<std::size_t>(page) * 4;
    {
        std::ofstream file(path, std::ios::binary);
        // Bytes cycle through 'a' to 'z', so the code mapping's first 26 bytes read as the
        // alphabet.
        for (std::size_t i = 0; i < size * 2; ++i)
            file.put(static_cast<char>('a' + i % 26));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto* code = static_cast<char*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    // A private writable mapping: bytes written to it become anonymous copies, as a library's
    // relocated data does.
    auto* data = static_cast<char*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, size));
    ::close(fd);
    ASSERT_NE(code, MAP_FAILED);
    ASSERT_NE(data, MAP_FAILED);
    volatile char sum = 0;
    // Touches one byte in each page so that every code page is resident; the volatile sum keeps
    // the reads from being removed.
    for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(page))
        sum = static_cast<char>(sum + code[i]);
    std::memcpy(data, "relocated", 9);
    // Once written and then made read-only, the data mapping has no 'w' yet holds anonymous pages,
    // like the relocated-data case above.
    ASSERT_EQ(::mprotect(data, size, PROT_READ), 0);
    ASSERT_GT(ResidentKilobytesAt(code), 0u);

    const ReleasedPages released = ReleaseFilePagesUntilUsed();

    EXPECT_GE(released.mappings, 1u);
    EXPECT_EQ(ResidentKilobytesAt(code), 0u);
    // Reading the code again faults its pages back in from the file, with the same bytes. The data
    // still reading "relocated" shows that its written pages were not dropped.
    EXPECT_EQ(std::string(code, 26), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(std::string(data, 9), "relocated");
    ::munmap(code, size);
    ::munmap(data, size);
}

}  // namespace
}  // namespace tavrin::platform
