// Programs started detached from their words: found in PATH or by path, given their arguments as
// they are (no shell reads them), and a program that is not there or cannot run is told as such.
#include "platform/process_launch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temporary_folder.h"

namespace tavrin::platform {
namespace {

using namespace std::chrono_literals;

// Polls the file every 5 ms for up to ten seconds and returns its text once it holds a newline, or
// an empty string if none appears. A detached program cannot be waited on, so the file's contents
// are the only sign that it ran.
std::string ReadWhenThere(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find('\n') != std::string::npos)
            return text.str();
        std::this_thread::sleep_for(5ms);
    }
    return {};
}

TEST(ProcessLaunch, AProgramGetsItsWordsAsTheyAre)
{
    testing::TemporaryFolder folder;
    const std::string out = folder.File("out");
    const std::string script = folder.File("tool");
    // The script prints each argument followed by '|' into "$1.tmp", adds a newline, then renames
    // that file to "$1". The reader therefore sees the whole line or nothing. Because the output
    // path is also the first argument, it leads the line: "OUT|two words|$HOME;|'q'|".
    std::ofstream(script)
        << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$1.tmp\" && echo >> \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n";
    ::chmod(script.c_str(), 0700);
    // A space, a dollar sign, a semicolon and quotes arrive unchanged only if no shell split or
    // expanded the words.
    ASSERT_TRUE(LaunchDetached(std::vector<std::string>{script, out, "two words", "$HOME;", "'q'"}));
    EXPECT_EQ(ReadWhenThere(out), out + "|two words|$HOME;|'q'|\n");

    // By name, through PATH.
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    ::setenv("PATH", (folder.Path().string() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(ResolveProgram("tool"), script);
    const std::string second = folder.File("second");
    EXPECT_TRUE(LaunchDetached(std::vector<std::string>{"tool", second}));
    // With only the output path as an argument, the line is "SECOND|" followed by a newline.
    EXPECT_EQ(ReadWhenThere(second), second + "|\n");
    ::setenv("PATH", saved.c_str(), 1);
}

TEST(ProcessLaunch, WhatCannotRunIsRefused)
{
    testing::TemporaryFolder folder;
    const std::string plain = folder.File("plain");
    std::ofstream(plain) << "#!/bin/sh\n";
    ::chmod(plain.c_str(), 0600);
    const std::string broken = folder.File("broken");
    std::ofstream(broken) << "#!/no/such/interpreter\n";
    ::chmod(broken.c_str(), 0700);
    struct Case {
        const char* name;
        std::vector<std::string> words;
    };
    // The last case has its execute bit set, but its interpreter line names nothing. Refusing it
    // needs the exec to fail, which a check of the file alone would not show.
    const Case cases[] = {
        {"nothing", {}},
        {"no such program", {"tavrin-no-such-program-anywhere"}},
        {"no such path", {folder.File("missing")}},
        {"not executable", {plain}},
        {"a folder", {folder.Path().string()}},
        {"an interpreter that is not there", {broken}},
    };
    for (const Case& item : cases)
        EXPECT_FALSE(LaunchDetached(item.words)) << item.name;
}

}  // namespace
}  // namespace tavrin::platform
