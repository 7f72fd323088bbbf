// A program the benchmarks start and weigh: one of its outputs (1 or 2) and its input on pipes,
// ended when the object goes.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tavrin::bench {

// A program started with one of its outputs (1 or 2) and its input on pipes, and ended when this
// goes: tavrin with SIGTERM, the helpers by closing their input (so that they stop the emulator
// they started), with SIGTERM only if they are still there after 5 s.
enum class Ending { Terminated, InputClosed };

class Launched {
public:
    Launched(const std::string& program, std::vector<std::string> arguments, int watchedOutput, Ending ending)
        : ending_(ending)
    {
        int output[2], input[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        if (::pipe2(input, O_CLOEXEC) != 0) {
            ::close(output[0]);
            ::close(output[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], watchedOutput);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        started_ = std::chrono::steady_clock::now();
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        ::close(input[0]);
        output_ = output[0];
        input_ = input[1];
    }
    ~Launched()
    {
        if (input_ >= 0)
            ::close(input_);
        if (pid_ > 0) {
            int status = 0;
            if (ending_ == Ending::Terminated)
                ::kill(pid_, SIGTERM);
            for (int waited = 0; waited < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGTERM);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (output_ >= 0)
            ::close(output_);
    }
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The time from launch until `text` appeared on the watched output; none within 20 s.
    std::optional<std::chrono::steady_clock::duration> WaitFor(const std::string& text)
    {
        while (seen_.find(text) == std::string::npos) {
            pollfd waiter{output_, POLLIN, 0};
            if (::poll(&waiter, 1, 20000) <= 0)
                return std::nullopt;
            char chunk[512];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            if (count <= 0)
                return std::nullopt;
            seen_.append(chunk, static_cast<std::size_t>(count));
        }
        return std::chrono::steady_clock::now() - started_;
    }

private:
    Ending ending_;
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    std::chrono::steady_clock::time_point started_;
    std::string seen_;
};

}  // namespace tavrin::bench
