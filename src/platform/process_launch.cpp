#include "platform/process_launch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin::platform {
namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Forks twice so that the program is adopted by init and never becomes our zombie. Only
// async-signal-safe calls run between fork and exec: everything they use is made before.
// `report` tells whether the exec happened: its write end closes on exec, or carries the error.
bool StartDetached(const char* path, char* const* arguments)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execv(path, arguments);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

}  // namespace

bool LaunchDetached(const std::string& program)
{
    if (::access(program.c_str(), X_OK) != 0)
        return false;
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    return StartDetached(program.c_str(), arguments);
}

std::string ResolveProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* given = std::getenv("PATH");
    const std::string_view folders = given && *given ? given : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        // An empty entry would be whatever folder the program was started from: skipped.
        if (end > start)
            if (std::string candidate = std::string(folders.substr(start, end - start)) + "/" + name;
                IsExecutableFile(candidate))
                return candidate;
        start = end + 1;
    }
    return {};
}

bool LaunchDetached(const std::vector<std::string>& words)
{
    if (words.empty())
        return false;
    const std::string path = ResolveProgram(words[0]);
    if (path.empty() || !IsExecutableFile(path))
        return false;
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    return StartDetached(path.c_str(), arguments.data());
}

}  // namespace tavrin::platform
