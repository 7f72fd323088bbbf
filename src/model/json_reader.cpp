/*
 * Implements the pull reader over a view of the caller's text, with at_ as the read position.
 * Opening a container pushes a flag on first_, and NextMember or NextItem pops it at the closing
 * bracket, so callers drain each container with those loops. Strings are decoded to UTF-16 with
 * UTF-8 validation. Fail keeps only the first error, with its line and column, and reads that go
 * through Peek, Expect or the container steps return false once it is set.
 */
#include "model/json_reader.h"

#include <algorithm>

#include "model/text_encoding.h"

namespace tavrin::model {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Code points past U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose top ten
// bits give 0xD83D and low ten bits 0xDE00.
void AppendUtf16(std::u16string& text, char32_t point)
{
    if (point < 0x10000) {
        text.push_back(static_cast<char16_t>(point));
        return;
    }
    point -= 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
}

// -1 marks a non-hexadecimal character, which ReadEscape rejects.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

JsonReader::JsonReader(std::string_view text)
    : text_(text)
{
}

bool JsonReader::Fail(std::string_view what)
{
    // Later failures keep the first message and still return false, so callers can write return
    // Fail(...).
    if (Failed())
        return false;
    const std::size_t at = std::min(at_, text_.size());
    // Searching from at - 1 keeps a newline at the failing place itself from counting as the
    // line's start.
    const std::size_t lineStart = text_.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + at, '\n'));
    const std::size_t column = lineStart == std::string_view::npos || at == 0 ? at + 1 : at - lineStart;
    error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    error_.append(what);
    return false;
}

void JsonReader::SkipSpace()
{
    // Only JSON's four white-space characters are skipped.
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
        ++at_;
}

bool JsonReader::Expect(char c, std::string_view what)
{
    SkipSpace();
    if (Failed())
        return false;
    // Running out of text fails the same way as a wrong character.
    if (at_ >= text_.size() || text_[at_] != c)
        return Fail(what);
    ++at_;
    return true;
}

JsonReader::Kind JsonReader::Peek()
{
    SkipSpace();
    if (Failed() || at_ >= text_.size())
        return Kind::Invalid;
    const char c = text_[at_];
    // Only the first character is looked at; for 't', 'f' and 'n' the full word is checked by the
    // read that follows.
    switch (c) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
        return Kind::Boolean;
    case 'n':
        return Kind::Null;
    default:
        return c == '-' || IsDigit(c) ? Kind::Number : Kind::Invalid;
    }
}

bool JsonReader::BeginObject()
{
    if (!Expect('{', "an object was expected"))
        return false;
    // One flag per open container, used by NextMember and popped at the closing brace.
    first_.push_back(true);
    return true;
}

bool JsonReader::NextMember(std::string& name)
{
    SkipSpace();
    if (Failed() || first_.empty())
        return false;
    if (at_ < text_.size() && text_[at_] == '}') {
        ++at_;
        first_.pop_back();
        return false;
    }
    // A comma is needed before every member but the first. A trailing comma, as in {"a":1,}, then
    // fails below, since a name must follow it.
    if (!first_.back() && !Expect(',', "',' or '}' was expected"))
        return false;
    first_.back() = false;
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '"')
        return Fail("a member name was expected");
    // The name is read and the colon consumed, leaving the reader at the member's value.
    return ReadString(name) && Expect(':', "':' was expected");
}

bool JsonReader::BeginArray()
{
    if (!Expect('[', "an array was expected"))
        return false;
    first_.push_back(true);
    return true;
}

bool JsonReader::NextItem()
{
    SkipSpace();
    if (Failed() || first_.empty())
        return false;
    if (at_ < text_.size() && text_[at_] == ']') {
        ++at_;
        first_.pop_back();
        return false;
    }
    // A trailing comma in an array is not caught here: NextItem returns true, and the caller's
    // read of the value fails at ']'.
    if (!first_.back() && !Expect(',', "',' or ']' was expected"))
        return false;
    first_.back() = false;
    return true;
}

bool JsonReader::ReadCodePoint(char32_t& point)
{
    // Called only at a byte inside the text, so byte(0) is in range; later bytes are read only
    // after the length check below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        point = lead;
        ++at_;
        return true;
    }
    // C0 and C1 are excluded because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return Fail("the text is not UTF-8");
    }
    if (text_.size() - at_ < length)
        return Fail("the text is not UTF-8");
    // Each continuation byte must look like 10xxxxxx and adds six bits: E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return Fail("the text is not UTF-8");
        point = (point << 6) | (byte(i) & 0x3F);
    }
    // `least` rejects longer-than-needed encodings, and surrogate code points are not valid in
    // UTF-8.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return Fail("the text is not UTF-8");
    at_ += length;
    return true;
}

bool JsonReader::ReadEscape(std::u16string& text)
{
    ++at_;  // the backslash
    if (at_ >= text_.size())
        return Fail("the string is not closed");
    const char c = text_[at_++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::u16string_view kTo = u"\"\\/\b\f\n\r\t";
    // kFrom[i] escapes to kTo[i], so "\n" becomes a line feed unit.
    if (const std::size_t simple = kFrom.find(c); simple != std::string_view::npos) {
        text.push_back(kTo[simple]);
        return true;
    }
    if (c != 'u')
        return Fail("unknown escape in a string");
    if (text_.size() - at_ < 4)
        return Fail("\\u needs four hexadecimal digits");
    unsigned unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(text_[at_++]);
        if (digit < 0)
            return Fail("\\u needs four hexadecimal digits");
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    text.push_back(static_cast<char16_t>(unit));
    return true;
}

bool JsonReader::ReadString(std::u16string& text)
{
    text.clear();
    if (!Expect('"', "a string was expected"))
        return false;
    while (true) {
        // Plain ASCII goes over in runs: texts are mostly that.
        std::size_t run = at_;
        // ASCII bytes equal their UTF-16 units, so a run of them is appended without decoding.
        while (run < text_.size() && static_cast<unsigned char>(text_[run]) >= 0x20
            && static_cast<unsigned char>(text_[run]) < 0x80 && text_[run] != '"' && text_[run] != '\\')
            ++run;
        text.append(text_.begin() + static_cast<std::ptrdiff_t>(at_), text_.begin() + static_cast<std::ptrdiff_t>(run));
        at_ = run;
        if (at_ >= text_.size())
            return Fail("the string is not closed");
        const char c = text_[at_];
        if (c == '"') {
            ++at_;
            return true;
        }
        // Raw bytes below 0x20 are not allowed inside a JSON string.
        if (static_cast<unsigned char>(c) < 0x20)
            return Fail("a control character in a string must be escaped");
        if (c == '\\') {
            if (!ReadEscape(text))
                return false;
            continue;
        }
        char32_t point = 0;
        if (!ReadCodePoint(point))
            return false;
        AppendUtf16(text, point);
    }
}

bool JsonReader::ReadString(std::string& text)
{
    SkipSpace();
    // Names and words are plain ASCII but for rare exceptions, which take the general path.
    if (at_ < text_.size() && text_[at_] == '"') {
        std::size_t end = at_ + 1;
        while (end < text_.size() && static_cast<unsigned char>(text_[end]) >= 0x20
            && static_cast<unsigned char>(text_[end]) < 0x80 && text_[end] != '"' && text_[end] != '\\')
            ++end;
        if (end < text_.size() && text_[end] == '"') {
            text.assign(text_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            return true;
        }
    }
    std::u16string units;
    if (!ReadString(units))
        return false;
    text = Utf8FromUtf16(units);
    return true;
}

bool JsonReader::ReadPlainString(std::string_view& text)
{
    if (!Expect('"', "a string was expected"))
        return false;
    const std::size_t start = at_;
    // Since escapes are not allowed, the first quote after the opening one must close the string.
    const std::size_t end = text_.find('"', start);
    if (end == std::string_view::npos)
        return Fail("the string is not closed");
    const std::string_view found = text_.substr(start, end - start);
    if (!std::all_of(found.begin(), found.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x80 && byte != '\\';
        }))
        return Fail("only plain ASCII characters belong in this string");
    at_ = end + 1;
    // The view points into the text the reader was made with and lasts only as long as that text.
    text = found;
    return true;
}

bool JsonReader::ReadInteger(std::int64_t& number)
{
    SkipSpace();
    if (Failed())
        return false;
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    const std::size_t start = at_ + (negative ? 1 : 0);
    std::size_t end = start;
    std::uint64_t magnitude = 0;
    // A negative number may reach 2^63, the magnitude of the smallest 64-bit integer; a positive
    // one stops at 2^63 - 1.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    while (end < text_.size() && IsDigit(text_[end])) {
        const auto digit = static_cast<std::uint64_t>(text_[end] - '0');
        // Tests whether magnitude * 10 + digit would pass the limit without overflowing. With
        // magnitude 922337203685477580, digit 7 reaches the positive limit and digit 8 fails.
        if (magnitude > (limit - digit) / 10) {
            at_ = start;
            return Fail("the number is too large");
        }
        magnitude = magnitude * 10 + digit;
        ++end;
    }
    // An empty digit run (as in "-" alone) and a leading zero as in "01" are rejected; "0" itself
    // is allowed.
    if (end == start || (text_[start] == '0' && end - start > 1)) {
        at_ = start;
        return Fail("a whole number was expected");
    }
    // A fraction or exponent makes the number not whole, so it fails instead of being cut at the
    // dot.
    if (end < text_.size() && (text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E')) {
        at_ = start;
        return Fail("a whole number was expected");
    }
    at_ = end;
    // The unsigned negation wraps, so a magnitude of 2^63 comes out as the smallest 64-bit
    // integer.
    number = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool JsonReader::ReadLiteral(std::string_view word)
{
    SkipSpace();
    // substr stops at the text's end, so a text cut short of the word does not match.
    if (text_.substr(at_, word.size()) != word)
        return Fail("a value was expected");
    at_ += word.size();
    return true;
}

bool JsonReader::ReadBoolean(bool& value)
{
    SkipSpace();
    if (text_.substr(at_, 4) == "true") {
        at_ += 4;
        value = true;
        return true;
    }
    if (text_.substr(at_, 5) == "false") {
        at_ += 5;
        value = false;
        return true;
    }
    return Fail("true or false was expected");
}

bool JsonReader::SkipValue(int depth)
{
    std::u16string scratch;
    std::string name;
    switch (Peek()) {
    case Kind::Null:
        return ReadLiteral("null");
    case Kind::Boolean: {
        bool ignored = false;
        return ReadBoolean(ignored);
    }
    case Kind::String:
        return ReadString(scratch);
    case Kind::Number: {
        // Any JSON number: sign, digits, fraction, exponent.
        const std::size_t start = at_;
        if (text_[at_] == '-')
            ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && IsDigit(text_[at_]))
            ++at_;
        // The integer part needs a digit and no leading zero; with the checks below, "-0.5e+3"
        // passes while "1." or "2e" fails.
        bool valid = at_ > digits && !(text_[digits] == '0' && at_ - digits > 1);
        if (valid && at_ < text_.size() && text_[at_] == '.') {
            const std::size_t fraction = ++at_;
            while (at_ < text_.size() && IsDigit(text_[at_]))
                ++at_;
            valid = at_ > fraction;
        }
        if (valid && at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            const std::size_t exponent = at_;
            while (at_ < text_.size() && IsDigit(text_[at_]))
                ++at_;
            valid = at_ > exponent;
        }
        if (!valid) {
            at_ = start;
            return Fail("a number was expected");
        }
        return true;
    }
    case Kind::Array:
        // Each container spends one level, so depth 64 allows containers nested 64 deep, and a
        // depth of 0 takes scalars only.
        if (depth <= 0)
            return Fail("the document is nested too deeply");
        if (!BeginArray())
            return false;
        while (NextItem())
            if (!SkipValue(depth - 1))
                return false;
        // NextItem returns false both at the closing bracket and on an error, so the error state
        // decides the result.
        return !Failed();
    case Kind::Object:
        if (depth <= 0)
            return Fail("the document is nested too deeply");
        if (!BeginObject())
            return false;
        while (NextMember(name))
            if (!SkipValue(depth - 1))
                return false;
        return !Failed();
    case Kind::Invalid:
        break;
    }
    return Fail("a value was expected");
}

bool JsonReader::AtEnd()
{
    SkipSpace();
    // Any text after the value other than white space leaves at_ short of the end.
    return !Failed() && at_ == text_.size();
}

}  // namespace tavrin::model
