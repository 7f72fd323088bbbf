// Text from files and command lines as messages show it: whatever bytes it holds, it reaches a
// terminal or a message box as plain characters on one line, and a long text does not flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::model {

// Control characters (C0, DEL and C1) and bytes that are not part of a valid UTF-8 character as
// \xNN; everything else as it is.
std::string EscapedForDisplay(std::string_view text);

// EscapedForDisplay of at most the first `limit` bytes (never splitting a character); a longer
// text ends with "… (N bytes)".
std::string ShownInput(std::string_view text, std::size_t limit = 80);
// ShownInput between single quotes.
std::string Quoted(std::string_view text, std::size_t limit = 80);

}  // namespace tavrin::model
