// The real things the G keys act through: a uinput device, the desktop's keyboard layout for
// typing, and detached programs.
#pragma once

#include <memory>
#include <string>

#include "platform/uinput_device.h"
#include "profiles/g_key_performer.h"

namespace tavrin::profiles {

// A uinput device as the performer's input; nothing (and why in `failure`) when it cannot be made.
std::unique_ptr<VirtualInput> MakeUinputInput(platform::UinputFailure& failure);

// Typing in the session's keyboard layout. The layout is compiled at the first text typed, not
// before: most users never type one, and compiling it costs time and memory at start-up. Without
// such a layout nothing is typed and every character counts as skipped.
TextTyping SessionLayoutTyping();

// Starts a program from its words, detached and without a shell.
ProgramLauncher DetachedLauncher();

// Why the G keys cannot act, in English (standard error and the doctor): the node, and which
// permission or module is missing.
std::string DescribeUinputFailure(const platform::UinputFailure& failure);

}  // namespace tavrin::profiles
