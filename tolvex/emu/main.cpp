// tolvex-emu: the keyboard in a box, and `tolvex-emu ctl` to drive a running one.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "emulator_server.h"
#include "platform/stop_signals.h"
#include "state_file.h"
#include "unix_socket.h"

namespace {

using namespace tolvex::emu;

// Printed to standard output for --help and to standard error after a usage error; the limits it
// states for the state file and the latency are pinned by the assertions below.
constexpr const char* kUsage
    = "usage: tolvex-emu --socket PATH [--state FILE] [--macro-units N] [--modes LIST] [--unplugged]\n"
      "                  [--latency-us N] [--uhid]\n"
      "       tolvex-emu ctl SOCKET COMMAND [ARGUMENTS]\n"
      "\n"
      "  --socket PATH      the Unix socket that libTolvex reaches it on (TOLVEX_EMULATOR)\n"
      "  --state FILE       the keyboard's memory, kept across runs (JSON of hex strings, at most\n"
      "                     4 MiB); a corrupt one is kept as FILE.corrupt\n"
      "  --macro-units N    macro capacity in units of 128 bytes (0 to 255, default 128)\n"
      "  --modes LIST       offered lighting modes, e.g. 1-10,19 (at most 23; default 1-19)\n"
      "  --unplugged        start with the keyboard unplugged\n"
      "  --latency-us N     answer each control request N microseconds after it came in, in order,\n"
      "                     as a keyboard on a real bus does (0 to 10000000, default 0: at once)\n"
      "  --uhid             also be the keyboard to the kernel: its three HID interfaces are made\n"
      "                     through /dev/uhid (hidraw nodes appear), removed on unplug\n"
      "\n"
      "ctl commands: plug, unplug, bank, gkey N, profile N, lighting, reload, play on|off, consumer CODE,\n"
      "  dump, status, fault drop|ff|fe|echo N, fault delay MICROSECONDS N, fault unplug-after N,\n"
      "  fault clear, brackets, brackets reset\n"
      "\n"
      "Every control reply goes to every connected program, as the kernel hands it to every open\n"
      "hidraw handle. The bracket log (the \"brackets\" field of dump, or brackets) counts begins,\n"
      "ends, nested begins (a begin while a bracket is open), foreign requests (any control request\n"
      "from another program while one program's bracket is open) and ends outside a bracket;\n"
      "brackets reset sets the counts to zero.\n";

// A change to either limit breaks the build until the usage text is changed with it.
static_assert(kStateFileLimit == std::size_t{4} << 20, "the usage text gives the state file's limit");
static_assert(kMaxReplyLatency.count() == 10000000, "the usage text gives the latency's limit");

// A whole decimal number of microseconds within the limit; nothing for anything else.
std::optional<std::chrono::microseconds> ParseLatency(const char* text)
{
    // strtoull would take leading space and a sign (a minus wraps to a huge value), so the first
    // character must be a digit; an empty string fails here too.
    if (*text < '0' || *text > '9')
        return std::nullopt;  // no sign, no space
    char* end = nullptr;
    // Cleared so that ERANGE from an overflowing number can be told apart from a leftover errno.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Trailing characters ("500us") are refused, and the limit is checked before the cast, so the
    // cast to int64 never overflows; "10000001" is refused.
    if (errno != 0 || *end != '\0' || value > static_cast<unsigned long long>(kMaxReplyLatency.count()))
        return std::nullopt;
    return std::chrono::microseconds(static_cast<std::int64_t>(value));
}

// Appends each comma-separated item, a single mode or an inclusive range, to `modes`; "1-10,19"
// gives 1 to 10 then 19, eleven modes. Repeats are kept, and a second --modes appends to the same
// vector, so the count limit applies to the sum.
bool ParseModes(const std::string& text, std::vector<std::uint8_t>& modes)
{
    std::size_t start = 0;
    // Using <= lets the item after the last comma (or the whole text when there is none) be read;
    // an empty text or a trailing comma gives an empty item, which fails the scans.
    while (start <= text.size()) {
        // find gives npos when no comma is left; clamping to the size makes the item run to the
        // end and ends the loop after it.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        int first = 0, last = 0;
        char extra = 0;
        // The trailing %c catches leftovers: "3-5x" scans three fields and "5-" scans two in the
        // second form, so both are refused; "5" fails this form at the dash and falls to the next.
        if (std::sscanf(item.c_str(), "%d-%d%c", &first, &last, &extra) == 2) {
        } else if (std::sscanf(item.c_str(), "%d%c", &first, &extra) == 1) {
            last = first;
        } else {
            return false;
        }
        // Refuses modes outside 1 to 19 and reversed ranges such as "5-3".
        if (first < 1 || last > 19 || first > last)
            return false;
        for (int mode = first; mode <= last; ++mode)
            modes.push_back(static_cast<std::uint8_t>(mode));
        start = comma + 1;
    }
    // Counted after ranges are expanded, so "1-19,1-19" counts 38.
    return !modes.empty() && modes.size() <= kInfoModeSlots;
}

// Exit status 0 when the emulator reports success, 1 when it reports failure, 2 when it cannot be
// reached or does not answer.
int RunControl(const std::string& socketPath, const std::string& line)
{
    int fd = tolvex::ConnectUnixSocket(socketPath);
    if (fd < 0) {
        std::fprintf(
            stderr, "tolvex-emu ctl: cannot reach an emulator at %s: %s\n", socketPath.c_str(), std::strerror(errno));
        return 2;
    }
    std::vector<std::uint8_t> hello;
    PutU32(hello, kProtocolVersion);
    PutU32(hello, static_cast<std::uint32_t>(Role::Control));
    const std::vector<std::uint8_t> command(line.begin(), line.end());
    // Hello names the framing version and the control role; the command goes with sequence 1.
    if (!tolvex::WriteAll(fd, EncodeFrame(MessageType::Hello, 0, hello))
        || !tolvex::WriteAll(fd, EncodeFrame(MessageType::Control, 1, command))) {
        std::fprintf(stderr, "tolvex-emu ctl: the emulator closed the connection\n");
        tolvex::CloseQuietly(fd);
        return 2;
    }
    FrameReader frames;
    std::uint8_t chunk[8192];
    for (;;) {
        pollfd waiter{fd, POLLIN, 0};
        // Each wait lasts at most five seconds; a timeout or poll error ends with "no answer".
        if (::poll(&waiter, 1, 5000) <= 0)
            break;
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count <= 0)
            break;
        frames.Append({chunk, static_cast<std::size_t>(count)});
        bool broken = false;
        auto frame = frames.Next(broken);
        if (broken)
            break;
        // Anything but a Result carrying at least its four-byte value is skipped and reading goes
        // on.
        if (!frame || frame->type != MessageType::Result || frame->payload.size() < 4)
            continue;
        tolvex::CloseQuietly(fd);
        // A value of 1 is success; the bytes after the value are the answer text, sent to standard
        // output on success and standard error otherwise.
        const bool ok = GetU32(frame->payload.data()) == 1;
        std::fwrite(frame->payload.data() + 4, 1, frame->payload.size() - 4, ok ? stdout : stderr);
        return ok ? 0 : 1;
    }
    tolvex::CloseQuietly(fd);
    std::fprintf(stderr, "tolvex-emu ctl: no answer from the emulator\n");
    return 2;
}

int RunEmulator(int argc, char** argv)
{
    ServerOptions options;
    std::optional<std::uint8_t> macroUnits;
    std::vector<std::uint8_t> modes;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but is last on the line fails the checks below and ends in
        // the unknown-option branch.
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (option == "--unplugged") {
            options.plugged = false;
        } else if (option == "--uhid") {
            options.uhid = true;
        } else if (option == "--socket" && hasValue) {
            options.socketPath = argv[++i];
        } else if (option == "--state" && hasValue) {
            options.statePath = argv[++i];
        } else if (option == "--macro-units" && hasValue) {
            char* end = nullptr;
            // Base 0 also takes hexadecimal ("0x80") and octal ("010" is 8); an overflowing value
            // comes back as LONG_MAX and is refused by the range check.
            const long units = std::strtol(argv[++i], &end, 0);
            if (*end != '\0' || units < 0 || units > 255) {
                std::fprintf(stderr, "tolvex-emu: --macro-units takes 0 to 255\n");
                return 2;
            }
            macroUnits = static_cast<std::uint8_t>(units);
        } else if (option == "--latency-us" && hasValue) {
            const char* value = argv[++i];
            const std::optional<std::chrono::microseconds> latency = ParseLatency(value);
            if (!latency) {
                std::fprintf(stderr,
                    "tolvex-emu: --latency-us takes a whole number of microseconds from 0 to %lld, not \"%s\"\n",
                    static_cast<long long>(kMaxReplyLatency.count()), value);
                return 2;
            }
            options.replyLatency = *latency;
        } else if (option == "--modes" && hasValue) {
            if (!ParseModes(argv[++i], modes)) {
                std::fprintf(stderr, "tolvex-emu: --modes takes up to 23 modes 1 to 19, e.g. 1-10,19\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "tolvex-emu: unknown or incomplete option %s\n%s", option.c_str(), kUsage);
            return 2;
        }
    }
    if (options.socketPath.empty()) {
        std::fprintf(stderr, "tolvex-emu: --socket is required\n%s", kUsage);
        return 2;
    }

    // Opening the device once here makes a missing module or missing permission fail before the
    // socket or state file exist; the probe is closed at once.
    if (options.uhid) {
        const int probe = UhidKeyboard::OpenDevUhid();
        if (probe < 0) {
            std::fprintf(stderr, "tolvex-emu: --uhid needs %s (the uhid kernel module and the right to open it): %s\n",
                UhidKeyboard::kDevicePath, std::strerror(errno));
            return 2;
        }
        ::close(probe);
    }

    // Factory memory unless a state file is given; its message is printed even when loading goes
    // on, and only a refusal stops start-up.
    KeyboardMemory memory = FactoryMemory();
    if (!options.statePath.empty()) {
        StateFileLoad load = LoadStateFile(options.statePath);
        if (!load.message.empty())
            std::fprintf(stderr, "tolvex-emu: %s\n", load.message.c_str());
        if (load.outcome == StateFileLoad::Outcome::Refused)
            return 2;
        memory = std::move(load.memory);
    }
    // Applied after loading, so the command line overrides the capacity and modes stored in the
    // state file.
    if (macroUnits)
        SetMacroUnits(memory, *macroUnits);
    if (!modes.empty())
        SetOfferedModes(memory, modes);

    // Watched before anything can be seen from outside (the socket, the fresh state file): a stop
    // asked for as soon as they appear ends the loop at once, instead of killing the emulator
    // before it saves.
    const int stop = tavrin::platform::WatchStopSignals();
    if (stop < 0)
        return 1;
    EmulatorServer server(options, Firmware(std::move(memory)));
    std::string error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "tolvex-emu: %s\n", error.c_str());
        return 1;
    }
    // Saving once before serving writes the state file at start-up and exits 1 if the path cannot
    // be written.
    if (!server.SaveState())
        return 1;
    // Writing to a client that has gone away then returns an error to the server instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The kernel may let a sleeping thread's timer run 50 us late by default, which would add that
    // much to every delayed reply.
    if (options.replyLatency.count() > 0)
        ::prctl(PR_SET_TIMERSLACK, 1UL);
    server.Run(stop);
    // Run returns once the stop descriptor is readable; the memory is saved again and a failed
    // save gives exit status 1.
    return server.SaveState() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // "ctl" needs a socket and at least one command word; the words are joined with single spaces,
    // so "ctl S fault delay 500 3" sends "fault delay 500 3".
    if (argc >= 2 && std::string(argv[1]) == "ctl") {
        if (argc < 4) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        std::string line;
        for (int i = 3; i < argc; ++i) {
            if (i > 3)
                line += ' ';
            line += argv[i];
        }
        return RunControl(argv[2], line);
    }
    return RunEmulator(argc, argv);
}
