// A launching G key's command line, split as a desktop entry's Exec line is.
#include "model/command_line.h"

#include <gtest/gtest.h>

namespace tavrin::model {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitsAsAnExecLine)
{
    struct Case {
        const char* line;
        std::optional<Words> words;
    };
    const Case cases[] = {
        {"steam", Words{"steam"}},
        {"  firefox   --new-window  https://example.org ", Words{"firefox", "--new-window", "https://example.org"}},
        {"\"/opt/My Game/run\" -fullscreen", Words{"/opt/My Game/run", "-fullscreen"}},
        {"echo \"a \\\"b\\\" \\$HOME \\\\ \\n\"", Words{"echo", "a \"b\" $HOME \\ \\n"}},
        {"a\"b c\"d", Words{"ab cd"}},
        {"\"\"", Words{""}},
        {"sh -c 'rm -rf ~'; reboot", Words{"sh", "-c", "'rm", "-rf", "~';", "reboot"}},  // no shell reads it
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"\"open", std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(SplitCommandLine(item.line), item.words) << item.line;
}

}  // namespace
}  // namespace tavrin::model
