// The program as a user starts it: real tavrin processes (offscreen) beside a real emulator, each
// test in an installation folder of its own with a stand-in background program that counts its
// starts.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include <QCoreApplication>

#include "app/instance_channel.h"
#include "app/window_messages.h"
#include "platform/instance_lock.h"
#include "support/child_process.h"
#include "support/emulator_process.h"

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// This is the bound for WaitUntil and for most waits on a child's output or exit. The few
// one-second waits are for lines expected just after an exit that has already been seen.
constexpr auto kPatience = 15s;  // sanitizer builds start slowly

// Each test gets a fresh folder under /tmp with its own installation, home and runtime folder, so
// no start finds another test's lock, channel or log. Processes are started through Start and stay
// in processes_ until TearDown.
class StartupProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array;
        // it also creates the folder.
        char pattern[] = "/tmp/tavrin-start-XXXXXX";
        root_ = ::mkdtemp(pattern);
        install_ = root_ / "install";
        fs::create_directories(install_);
        fs::create_directories(root_ / "home");
        // The runtime folder is kept to its owner alone, because the test with a folder open to
        // others shows the program puts no lock in such a folder.
        fs::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        const fs::path binaries = BinaryFolder();
        fs::copy_file(binaries / "tavrin", install_ / "tavrin");
        fs::copy_file(binaries / "tavrinctl", install_ / "tavrinctl");
        fs::copy_file(binaries / "libTolvex.so", install_ / "libTolvex.so");
        for (const auto& entry : fs::directory_iterator(binaries))
            if (entry.path().extension() == ".ini")
                fs::copy_file(entry.path(), install_ / entry.path().filename());
        fs::copy(binaries / "Skins", install_ / "Skins", fs::copy_options::recursive);
        // Each run of this script appends one line to quendel.log in the script's own folder, and
        // QuendelStarts counts those lines.
        std::ofstream(install_ / "Quendel") << "#!/bin/sh\necho started >> \"$(dirname \"$0\")/quendel.log\"\n";
        // The mode is replaced by read, write and execute for the owner alone, so the script can
        // be run.
        fs::permissions(install_ / "Quendel", fs::perms::owner_all);
    }

    void TearDown() override
    {
        // Clearing the vector destroys every ChildProcess before the folder its files live in is
        // removed.
        processes_.clear();
        fs::remove_all(root_);
    }

    // Options are passed to the emulator as they stand, for example "--unplugged" to begin with no
    // keyboard present.
    bool StartEmulator(const std::vector<std::string>& options = {}) { return emulator_.Start(options); }

    // Starts an installed program, tavrin unless another name is given. The returned reference
    // stays valid while more starts are added, because each ChildProcess lives behind its own
    // unique_ptr and growing the vector does not move it.
    ChildProcess& Start(std::vector<std::string> arguments = {}, const std::string& program = "tavrin")
    {
        // Every path in this environment points into this test's own folder, and the socket points
        // at this test's emulator. The runtime folder is root_/runtime unless a test sets
        // runtime_, so most starts share one instance lock and one channel.
        const std::map<std::string, std::string> environment = {
            {"HOME", (root_ / "home").string()},
            {"XDG_CONFIG_HOME", (root_ / "home" / ".config").string()},
            {"XDG_RUNTIME_DIR", runtime_.empty() ? (root_ / "runtime").string() : runtime_.string()},
            {"TOLVEX_EMULATOR", emulator_.SocketPath()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"TAVRIN_TRACE", "1"},
            {"LANG", "C.UTF-8"},
        };
        processes_.push_back(std::make_unique<ChildProcess>());
        // The file is numbered by the count of starts so far: the first start writes stderr-1 and
        // the second stderr-2, so no two starts share a file.
        const std::string errors = (root_ / ("stderr-" + std::to_string(processes_.size()))).string();
        // A start that fails is recorded as a test failure, but the reference is still returned.
        EXPECT_TRUE(processes_.back()->Start((install_ / program).string(), arguments, environment, errors));
        return *processes_.back();
    }

    int QuendelStarts() const
    {
        // Detached: give a start a moment to land.
        std::this_thread::sleep_for(200ms);
        std::ifstream log(install_ / "quendel.log");
        int lines = 0;
        for (std::string line; std::getline(log, line);)
            ++lines;
        return lines;
    }

    // Polls every 10 ms until the condition holds or kPatience has passed. The condition is
    // checked before any sleep, so one that is already true returns at once.
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // The search resumes one character after each match, so overlapping matches count: "aa" in
    // "aaa" counts 2.
    static int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    fs::path root_;
    fs::path install_;
    // When this is empty, Start uses root_/runtime.
    fs::path runtime_;  // another runtime folder for this test's starts
    // One emulator serves every start of the test; Start hands its socket path over in
    // TOLVEX_EMULATOR.
    EmulatorProcess emulator_;
    // Owns every started process, in the order they were started.
    std::vector<std::unique_ptr<ChildProcess>> processes_;
};

TEST_F(StartupProcessTest, ASecondStartShowsTheFirstAndEnds)
{
    ASSERT_TRUE(StartEmulator());
    ChildProcess& first = Start();
    // The first start shows its window once, when the emulator's keyboard arrives.
    ASSERT_TRUE(first.WaitForOutput("tavrin: MSG_OPEN shown", kPatience)) << "the keyboard's arrival shows it once";

    ChildProcess& second = Start();
    // A second start in the same runtime folder hands the open request to the first and ends with
    // status 0.
    EXPECT_EQ(second.WaitForExit(kPatience), 0);
    EXPECT_NE(second.Output().find("sent MSG_OPEN"), std::string::npos);
    EXPECT_EQ(second.Output().find("MSG_INIT"), std::string::npos) << "the second start built no window";
    // The second window appears only after the second start has exited, so the first instance's
    // output is polled rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return Count(first.Output(), "MSG_OPEN shown") == 2; })) << first.Output();
    // Both starts together ran the background program only once.
    EXPECT_EQ(QuendelStarts(), 1);

    // Messages without their exact check value are ignored.
    int argc = 0;
    // The test process sends to the channel itself, and the application object lives until the
    // test ends.
    QCoreApplication qt(argc, nullptr);
    // This is the channel the running instance listens on, in the shared runtime folder.
    const std::string channel = (root_ / "runtime" / "Tavrin_Mutex_R2T").string();
    // Each message pairs an id with the wrong check value: the open id with its check plus one,
    // the kill id with the open check, and an unknown id with the kill check. Each send is
    // expected to give 0.
    EXPECT_EQ(app::SendInstanceMessage(channel, {app::MSG_OPEN, app::MSG_OPEN_CHECK + 1, 0}), 0u);
    EXPECT_EQ(app::SendInstanceMessage(channel, {app::MSG_KILL, app::MSG_OPEN_CHECK, 0}), 0u);
    EXPECT_EQ(app::SendInstanceMessage(channel, {0x1234, app::MSG_KILL_CHECK, 0}), 0u);
    std::this_thread::sleep_for(100ms);
    // The wrong messages neither showed the window again nor ended the instance.
    EXPECT_EQ(Count(first.Output(), "MSG_OPEN shown"), 2);
    EXPECT_TRUE(first.Running());

    // SIGTERM is the normal way out: exit status 0 is followed by the closing line.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.WaitForExit(kPatience), 0);
    EXPECT_TRUE(first.WaitForOutput("closed down", 1s));
}

TEST_F(StartupProcessTest, KillEndsTheRunningInstanceAndStartsNothing)
{
    ASSERT_TRUE(StartEmulator());
    // "/Start" here and the other spellings of the options below ("/start", "/KILL", "/Kill",
    // "/kill") are all expected to be accepted whatever their case.
    ChildProcess& first = Start({"/Start"});
    ASSERT_TRUE(first.WaitForOutput("MSG_INIT", kPatience));
    // A start with /KILL ends the running one and exits without building a window of its own.
    ChildProcess& killer = Start({"/start", "/KILL"});
    EXPECT_EQ(killer.WaitForExit(kPatience), 0);
    EXPECT_EQ(first.WaitForExit(kPatience), 0);
    EXPECT_NE(first.Output().find("MSG_KILL"), std::string::npos);
    EXPECT_EQ(killer.Output().find("MSG_INIT"), std::string::npos);
    // Only the first start ran the background program.
    EXPECT_EQ(QuendelStarts(), 1);
    EXPECT_EQ(Count(first.Output(), "MSG_OPEN"), 0) << "/Start keeps the window hidden when the keyboard arrives";
}

// The desktop entry's Quit: tavrinctl ends the running program, and starts nothing when none runs.
TEST_F(StartupProcessTest, TavrinctlQuitEndsTheRunningProgramAndStartsNothing)
{
    ASSERT_TRUE(StartEmulator());
    ChildProcess& program = Start({"/Start"});
    ASSERT_TRUE(program.WaitForOutput("MSG_INIT", kPatience));
    // tavrinctl runs from the same installation with the same environment, so it finds the running
    // instance's channel.
    ChildProcess& quit = Start({"quit"}, "tavrinctl");
    EXPECT_EQ(quit.WaitForExit(kPatience), 0) << quit.Output();
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_NE(program.Output().find("MSG_KILL"), std::string::npos);

    ChildProcess& again = Start({"quit"}, "tavrinctl");
    // With no instance left, quit exits 1 and says so.
    EXPECT_EQ(again.WaitForExit(kPatience), 1);
    EXPECT_NE(again.Output().find("Tavrin is not running"), std::string::npos) << again.Output();
    EXPECT_EQ(QuendelStarts(), 1);
}

TEST_F(StartupProcessTest, KillWithNothingRunningStartsNormally)
{
    ASSERT_TRUE(StartEmulator({"--unplugged"}));
    // With nothing running, /kill has nobody to end, so the program goes on with a normal start.
    ChildProcess& program = Start({"/kill"});
    ASSERT_TRUE(program.WaitForOutput("MSG_INIT", kPatience));
    EXPECT_EQ(QuendelStarts(), 1);
    // Without a keyboard at start the window does not pop up, not even when it is plugged in later.
    // Offscreen there is no tray, so the start says once that no keyboard is there.
    emulator_.Control("plug");
    // The keyboard arriving later is traced, yet no window is shown for it.
    ASSERT_TRUE(program.WaitForOutput("keyboard present", kPatience));
    // A short pause lets any late window message reach the output before counting.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Count(program.Output(), "MSG_OPEN shown"), 0);
    EXPECT_EQ(Count(program.Output(), "MSG_OPEN without a keyboard"), 1);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
}

// The arrival's message stays open (nobody answers it): the program still follows the keyboard
// going and coming, and a SIGTERM still ends it at once.
TEST_F(StartupProcessTest, WithTheArrivalMessageOpenTheKeyboardIsFollowedAndQuittingEndsTheProgram)
{
    ASSERT_TRUE(StartEmulator({"--unplugged"}));
    ChildProcess& program = Start({"/Start"});
    ASSERT_TRUE(program.WaitForOutput("MSG_INIT", kPatience));
    // The fault is set before plugging, so the failure falls on the reads the arrival starts.
    emulator_.Control("fault drop 6");  // every try of the default key layout's read
    emulator_.Control("plug");
    ASSERT_TRUE(program.WaitForOutput("default key layout not read", kPatience)) << program.Output();
    ASSERT_TRUE(program.WaitForOutput("keyboard present", kPatience));
    emulator_.Control("fault clear");
    // Twenty quick unplug and plug pairs pile arrivals and removals up while the arrival message
    // is still open.
    for (int flap = 0; flap < 20; ++flap) {
        emulator_.Control("unplug");
        emulator_.Control("plug");
    }
    // Where the last of these lines is in the output; -1 when none is.
    const auto last = [&](const char* line) {
        // rfind gives the last occurrence, so comparing two lines' positions tells which state was
        // traced last.
        const std::size_t at = program.Output().rfind(line);
        return at == std::string::npos ? -1L : static_cast<long>(at);
    };
    emulator_.Control("unplug");
    // The removal must be traced after the latest arrival.
    EXPECT_TRUE(WaitUntil([&] { return last("keyboard absent") > last("keyboard present"); }))
        << "the removal is followed with the message open";
    emulator_.Control("plug");
    EXPECT_TRUE(WaitUntil([&] { return last("keyboard present") > last("keyboard absent"); }));
    // The reads after the arrivals are done (quitting waits for a read under way).
    EXPECT_TRUE(WaitUntil([&] {
        // Every profile reload request must have its completion line before the signal, so the
        // timing below measures the quit and not reads still pending.
        return Count(program.Output(), "MSG_PROFILE_RELOAD") == Count(program.Output(), "profiles reloaded");
    })) << program.Output();

    const auto signalled = std::chrono::steady_clock::now();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    // Quitting must take less than two seconds from the signal.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s);
    EXPECT_TRUE(program.WaitForOutput("closed down", 1s));
}

// Quitting while the keyboard's profiles are being read (a slow keyboard: seconds of reading): the
// read is abandoned at its next request, and the program ends within two seconds.
TEST_F(StartupProcessTest, QuittingDuringALongReadEndsTheProgramAtOnce)
{
    // The keyboard starts absent, so the long read begins only at the plug below.
    ASSERT_TRUE(StartEmulator({"--unplugged", "--latency-us", "150000"}));  // 3 s for the key maps
    ChildProcess& program = Start({"/Start"});
    ASSERT_TRUE(program.WaitForOutput("MSG_INIT", kPatience));
    emulator_.Control("plug");
    // The reload request is traced once the arrival has started the long read.
    ASSERT_TRUE(program.WaitForOutput("MSG_PROFILE_RELOAD", kPatience)) << program.Output();
    // Half a second in, the read is under way when the signal arrives.
    std::this_thread::sleep_for(500ms);
    const auto signalled = std::chrono::steady_clock::now();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    // Two seconds is well below the read's own length, so passing shows the read was abandoned and
    // not finished.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s) << program.Output();
}

TEST_F(StartupProcessTest, ARuntimeFolderTooDeepForASocketAddressStillKeepsOneInstance)
{
    // A folder name of 110 characters alone, with the root before it, makes any socket path inside
    // longer than a Unix socket address holds (108 bytes on Linux). The folder is then made
    // owner-only so the program accepts it.
    runtime_ = root_ / std::string(110, 'r');
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    ASSERT_TRUE(StartEmulator());
    ChildProcess& first = Start({"/Start"});
    ASSERT_TRUE(first.WaitForOutput("MSG_INIT", kPatience)) << first.Output();
    ChildProcess& second = Start();
    EXPECT_EQ(second.WaitForExit(kPatience), 0);
    // The second start still reached the first and handed over its open request.
    EXPECT_NE(second.Output().find("sent MSG_OPEN"), std::string::npos) << second.Output();
    ChildProcess& killer = Start({"/Kill"});
    EXPECT_EQ(killer.WaitForExit(kPatience), 0);
    // The first instance ending shows that the kill request got through too.
    EXPECT_EQ(first.WaitForExit(kPatience), 0) << "/Kill reached it";
    EXPECT_EQ(killer.Output().find("MSG_INIT"), std::string::npos) << "and started no third";
}

// A non-empty folder occupies the channel's path, so the server cannot listen there.
TEST_F(StartupProcessTest, ALockWithoutAServerIsNeverKept)
{
    // Something that is not a socket stands where the server must listen.
    fs::create_directories(root_ / "runtime" / "Tavrin_Mutex_R2T" / "in-the-way");
    ASSERT_TRUE(StartEmulator());
    ChildProcess& program = Start({"/Start"});
    // The program gives up at once, with status 0 and no window.
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_NE(program.Output().find("cannot listen on"), std::string::npos) << program.Output();
    EXPECT_EQ(program.Output().find("MSG_INIT"), std::string::npos);
    platform::InstanceLock lock;
    // The test's own acquire of the same lock succeeds only if the program let the lock go when it
    // ended.
    EXPECT_TRUE(lock.TryAcquire((root_ / "runtime" / "Tavrin_Mutex_R2T.lock").string())) << "the lock was let go";
}

TEST_F(StartupProcessTest, ARuntimeFolderOpenToOthersIsNotUsed)
{
    runtime_ = root_ / "open";
    // The folder is opened to every user (mode 0777).
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0777);
    ASSERT_TRUE(StartEmulator());
    ChildProcess& program = Start({"/Start"});
    ASSERT_TRUE(program.WaitForOutput("MSG_INIT", kPatience));
    // The program still starts, but writes no lock file into that folder.
    EXPECT_FALSE(fs::exists(runtime_ / "Tavrin_Mutex_R2T.lock")) << "nothing in a folder others can enter";
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
}

TEST_F(StartupProcessTest, AStaleLockLeftByACrashDoesNotStopANewStart)
{
    ASSERT_TRUE(StartEmulator());
    ChildProcess& crashed = Start({"/Start"});
    ASSERT_TRUE(crashed.WaitForOutput("MSG_INIT", kPatience));
    // SIGKILL ends the instance with no chance to close down, leaving its lock and channel behind.
    crashed.Signal(SIGKILL);
    crashed.WaitForExit(kPatience);

    ChildProcess& fresh = Start({"/Start"});
    // The fresh start goes as far as seeing the keyboard, so the leftovers did not stop it.
    ASSERT_TRUE(fresh.WaitForOutput("keyboard present", kPatience));
    ChildProcess& second = Start();
    EXPECT_EQ(second.WaitForExit(kPatience), 0);
    // The second start must reach the fresh instance, not the dead one.
    EXPECT_TRUE(fresh.WaitForOutput("MSG_OPEN shown", kPatience)) << "the new instance answers\nits output:\n"
                                                                  << fresh.Output() << "\nthe second start's:\n"
                                                                  << second.Output();
    fresh.Signal(SIGTERM);
    EXPECT_EQ(fresh.WaitForExit(kPatience), 0);
}

TEST_F(StartupProcessTest, ABrokenServiceLibraryEndsStartUpSilently)
{
    ASSERT_TRUE(StartEmulator());
    // This folder sits beside the binary folder and holds one libTolvex.so for each broken
    // variant.
    const fs::path fakes = fs::path(BinaryFolder()).parent_path() / "fake-libraries";
    const struct {
        const char* name;
        fs::path library;  // empty: no library at all
    } cases[] = {
        {"without RequestStatusSetFeature", fakes / "incomplete" / "libTolvex.so"},
        {"whose Init refuses", fakes / "refusing" / "libTolvex.so"},
        {"missing", {}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Each case starts with no library installed, then copies its broken one in, except in the
        // missing case.
        fs::remove(install_ / "libTolvex.so");
        if (!item.library.empty())
            fs::copy_file(item.library, install_ / "libTolvex.so");
        ChildProcess& program = Start();
        // Each broken or missing library ends the start with status 0, a message, and no window.
        EXPECT_EQ(program.WaitForExit(kPatience), 0);
        EXPECT_NE(program.Output().find("could not be bound"), std::string::npos) << program.Output();
        EXPECT_EQ(program.Output().find("MSG_INIT"), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrin::testing

namespace tavrin::testing {
namespace {

// Asked from a terminal without a display, --help and --version answer and end normally.
TEST(InformationalOptions, AnswerWithoutADisplay)
{
    // env -u removes every display variable, so the program has no display it could reach.
    const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + BinaryFolder() + "/tavrin'";
    int exitCode = -1;
    const std::string help = RunCommand(program + " --help 2>&1", &exitCode);
    EXPECT_EQ(exitCode, 0) << help;
    // rfind from position 0 can only match at the start, so this checks that the help begins with
    // the usage line.
    EXPECT_EQ(help.rfind("Usage: tavrin [/Start | /Kill]\n", 0), 0u) << help;
    const std::string version = RunCommand(program + " --version 2>&1", &exitCode);
    EXPECT_EQ(exitCode, 0) << version;
    EXPECT_EQ(version.rfind("tavrin ", 0), 0u) << version;
}

}  // namespace
}  // namespace tavrin::testing
