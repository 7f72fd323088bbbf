// A pull reader over a JSON text: the caller walks the document it expects, value by value, so
// nothing is built that the caller does not keep, and nesting deeper than the caller asks for is
// never entered. The text is untrusted: every read is bounded, the first syntax error stops the
// reader, and it names its line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::model {

class JsonReader {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object, Invalid };

    explicit JsonReader(std::string_view text);

    // The kind of the next value, without reading it; Invalid at a syntax error or the end.
    Kind Peek();

    // '{' of an object, then its members one by one: true with the member's name, false once the
    // closing '}' is read (or on an error).
    bool BeginObject();
    bool NextMember(std::string& name);
    // '[' of an array, then true before each item and false once the closing ']' is read.
    bool BeginArray();
    bool NextItem();

    // Strings as UTF-16 units; "\uD800" and its kin give lone surrogates, as texts may hold them.
    bool ReadString(std::u16string& text);
    // The same as UTF-8 (lone surrogates become U+FFFD), for names and words.
    bool ReadString(std::string& text);
    // A string of printable ASCII without escapes (hexadecimal, names), as a view into the text.
    bool ReadPlainString(std::string_view& text);
    // A whole number within the 64-bit range: no fraction, exponent or leading zero.
    bool ReadInteger(std::int64_t& number);
    bool ReadBoolean(bool& value);
    // Reads any one value and forgets it, nested at most `depth` levels.
    bool SkipValue(int depth = 64);
    // True when only white space is left.
    bool AtEnd();

    bool Failed() const { return !error_.empty(); }
    // "line L, column C: what", empty while nothing failed.
    const std::string& Error() const { return error_; }
    // Stops the reader with a message of the caller's at the current place.
    bool Fail(std::string_view what);

private:
    void SkipSpace();
    bool Expect(char c, std::string_view what);
    bool ReadLiteral(std::string_view word);
    bool ReadCodePoint(char32_t& point);
    bool ReadEscape(std::u16string& text);

    std::string_view text_;
    std::size_t at_ = 0;
    // One entry per open container: whether its next item or member is its first.
    std::vector<bool> first_;
    std::string error_;
};

}  // namespace tavrin::model
