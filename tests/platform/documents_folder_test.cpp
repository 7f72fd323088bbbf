// Where the user's profile and colour files go: the documents folder that the desktop's user-dirs
// file names, else ~/Documents. A line the desktop would not use must not move the files elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/user_folders.h"
#include "support/temporary_folder.h"

namespace tavrin::platform {
namespace {

class DocumentsFolderTest : public ::testing::Test {
protected:
    // HOME points at a fresh home, and XDG_CONFIG_HOME is cleared so that user-dirs.dirs is looked
    // up under $HOME/.config. These environment changes stay set after the test.
    void SetUp() override
    {
        home_ = folder_.File("home");
        std::filesystem::create_directories(home_ + "/.config");
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void WriteUserDirs(const std::string& text) const
    {
        // Binary mode writes the text byte for byte, so a missing final newline stays missing.
        std::ofstream(home_ + "/.config/user-dirs.dirs", std::ios::binary) << text;
    }

    testing::TemporaryFolder folder_;
    std::string home_;
};

TEST_F(DocumentsFolderTest, TheUserDirsLineIsFollowedOnlyWhenTheDesktopWouldFollowIt)
{
    struct Case {
        const char* name;
        std::optional<std::string> userDirs;  // none: no file at all
        std::string expected;                 // under the home folder when it starts with '~'
    };
    // A value is followed only when it is quoted and either absolute or under "$HOME/" with a name
    // after it. "$HOME" alone, relative, unquoted, empty, commented or indented lines all fall
    // back to ~/Documents, and a trailing slash is dropped.
    const Case cases[] = {
        {"no file", std::nullopt, "~/Documents"},
        {"under home", "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n", "~/Papiers"},
        {"absolute",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"/srv/papers\"",
            "/srv/papers"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", "~/Documents"},
        {"home with a slash", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "~/Documents"},
        {"trailing slash", "XDG_DOCUMENTS_DIR=\"$HOME/Papiers/\"\n", "~/Papiers"},
        {"relative", "XDG_DOCUMENTS_DIR=\"Documents\"\n", "~/Documents"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", "~/Documents"},
        {"empty", "XDG_DOCUMENTS_DIR=\"\"\n", "~/Documents"},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "~/Documents"},
        {"indented", "  XDG_DOCUMENTS_DIR=\"/srv/papers\"\n", "~/Documents"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The file is removed before each case so that one case's file cannot decide the next,
        // above all the no-file case.
        std::filesystem::remove(home_ + "/.config/user-dirs.dirs");
        if (item.userDirs)
            WriteUserDirs(*item.userDirs);
        // A leading '~' is expanded against this test's home, e.g. "~/Papiers" becomes home_ +
        // "/Papiers".
        const std::string expected = item.expected.front() == '~' ? home_ + item.expected.substr(1) : item.expected;
        EXPECT_EQ(DocumentsFolder(), expected);
    }
}

TEST_F(DocumentsFolderTest, TheConfigFolderOfTheEnvironmentHoldsTheUserDirs)
{
    const std::string config = folder_.File("config");
    std::filesystem::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n";
    // Both files hold different folders, so the result shows which one was read.
    WriteUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/NotThis\"\n");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(DocumentsFolder(), home_ + "/Elsewhere");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored, as XDG requires
    EXPECT_EQ(DocumentsFolder(), home_ + "/NotThis");
}

}  // namespace
}  // namespace tavrin::platform
