/*
 * Checks that WriteFileAtomically replaces a file whole by way of a temporary file beside it, and
 * that a failure leaves the old file and no temporary behind. It also checks that a replacement
 * keeps the file's mode, owner and symbolic link, and that missing folders are created.
 * ReadWholeFile, ReadRegularFile and OpenRegularFile are checked to refuse anything but a regular
 * file, and to give no value past their size limit.
 */
#include "platform/atomic_file.h"
#include "support/temporary_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::platform {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeAndLeavesNoTemporary)
{
    const std::string path = folder_.File("profile");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "first", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(path, "second", error, false)) << error;
    EXPECT_EQ(ReadWholeFile(path, 100), "second");
    // One entry means the temporary used for each write is gone.
    EXPECT_EQ(folder_.Count(), 1u);
    // The six-byte content is over a limit of 3, so no value comes back rather than a shortened
    // one.
    EXPECT_FALSE(ReadWholeFile(path, 3).has_value()) << "over the limit";
    EXPECT_FALSE(ReadWholeFile(folder_.File("absent"), 100).has_value());
}

TEST_F(AtomicFileTest, CreatesMissingFoldersButAFailedWriteKeepsTheOldFile)
{
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(folder_.File("a/b/c.ini"), "x", error)) << error;

    const std::string kept = folder_.File("kept.ini");
    ASSERT_TRUE(WriteFileAtomically(kept, "old", error));
    // A folder standing where the file should be cannot be replaced by a rename.
    const std::string blocked = folder_.File("blocked");
    std::filesystem::create_directories(blocked + "/inside");
    // A rename cannot put a file in place of a non-empty folder, so the write fails and fills
    // error.
    EXPECT_FALSE(WriteFileAtomically(blocked, "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(kept, 100), "old");
    // The three entries are folder "a", kept.ini and blocked; a fourth would be a leftover
    // temporary.
    EXPECT_EQ(folder_.Count(), 3u) << "no temporary file left behind";
}

mode_t ModeOf(const std::string& path)
{
    struct stat status { };
    ::stat(path.c_str(), &status);
    // Masking with 07777 drops the file-type bits, leaving the permission, setuid, setgid and
    // sticky bits.
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit Umask(mode_t mask)
        : saved_(::umask(mask))
    {
    }
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

TEST_F(AtomicFileTest, AReplacedFileKeepsItsModeAndANewOneGetsTheAccessAskedFor)
{
    // A mask of 022 makes the default mode of a new file predictable: 0666 & ~022 = 0644, checked
    // below.
    const Umask umask(022);
    std::string error;
    // 0444 is read-only, yet the replacement must still succeed and keep that mode.
    for (mode_t mode : {0600, 0640, 0444}) {
        SCOPED_TRACE(mode);
        const std::string path = folder_.File("kept-" + std::to_string(mode));
        ASSERT_TRUE(WriteFileAtomically(path, "old", error)) << error;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(path, "new", error)) << error;
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(ReadWholeFile(path, 100), "new");
    }
    // Private gives 0600 whatever the umask allows.
    ASSERT_TRUE(WriteFileAtomically(folder_.File("private"), "x", error, true, NewFileAccess::Private));
    EXPECT_EQ(ModeOf(folder_.File("private")), 0600u);
    ASSERT_TRUE(WriteFileAtomically(folder_.File("shared"), "x", error));
    EXPECT_EQ(ModeOf(folder_.File("shared")), 0644u) << "0666 less the umask";
}

TEST_F(AtomicFileTest, AWriteThroughALinkReplacesTheFileItNames)
{
    std::filesystem::create_directories(folder_.File("dotfiles"));
    const std::string target = folder_.File("dotfiles/Tavrin.ini");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target, "old", error));
    const std::string link = folder_.File("Tavrin.ini");
    // The relative target is resolved against the link's own folder, so it names
    // dotfiles/Tavrin.ini.
    std::filesystem::create_symlink("dotfiles/Tavrin.ini", link);
    ASSERT_TRUE(WriteFileAtomically(link, "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(ReadWholeFile(target, 100), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.File("dotfiles")), {}), 1)
        << "no temporary file left beside the target";

    // A link to nothing yet creates the file it names.
    std::filesystem::create_symlink("dotfiles/new.ini", folder_.File("new.ini"));
    ASSERT_TRUE(WriteFileAtomically(folder_.File("new.ini"), "made", error)) << error;
    EXPECT_EQ(ReadWholeFile(folder_.File("dotfiles/new.ini"), 100), "made");
}

TEST_F(AtomicFileTest, ANameAsLongAsANameMayBeSaves)
{
    // 250 + 4 gives a 254-byte name, just under the usual 255-byte limit on one path component.
    std::string name(250, 'n');
    name += ".tvn";
    const std::string path = folder_.File(name);
    std::string error;
    EXPECT_TRUE(WriteFileAtomically(path, "x", error)) << error;
    EXPECT_EQ(ReadWholeFile(path, 100), "x");
}

TEST_F(AtomicFileTest, OnlyRegularFilesAreReadOrReplacedAndAFifoNeverBlocks)
{
    const std::string fifo = folder_.File("settings.ini");
    // Opening a FIFO for reading can wait for a writer, so these calls must refuse it without
    // opening it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadRegularFile(fifo, 100).has_value());
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(fifo, "x", error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(ReadRegularFile(folder_.Path().string(), 100).has_value()) << "a folder";
    EXPECT_EQ(OpenRegularFile(fifo), nullptr);
    EXPECT_EQ(OpenRegularFile(folder_.Path().string()), nullptr);
}

// A failure names the file the user knows, not the temporary one written beside it.
TEST_F(AtomicFileTest, AFailedWriteNamesTheUsersFile)
{
    std::string error;
    const std::string notAFolder = folder_.File("not-a-folder");
    ASSERT_TRUE(WriteFileAtomically(notAFolder, "x", error));
    const std::string path = notAFolder + "/settings.ini";
    EXPECT_FALSE(WriteFileAtomically(path, "x", error));
    // rfind(..., 0) == 0 holds only when the message starts with the user's path followed by ": ".
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find(".tvtmp"), std::string::npos) << error;
}

TEST_F(AtomicFileTest, RootWritingAUsersFileLeavesItTheUsers)
{
    // Only root may chown a file to another user, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = folder_.File("theirs");
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "old", error));
    // 4321 is a uid and gid other than root's, so keeping them shows the owner was carried over.
    ASSERT_EQ(::chown(path.c_str(), 4321, 4321), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new", error)) << error;
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4321u);
}

}  // namespace
}  // namespace tavrin::platform
