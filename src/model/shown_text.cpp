/*
 * Makes untrusted byte strings printable: valid UTF-8 passes through, while invalid bytes and the
 * C0, DEL and C1 control characters become \xHH escapes. CharacterLength checks one character,
 * EscapedForDisplay walks the text with it, ShownInput first cuts long input at a character
 * boundary and appends its full size, and Quoted wraps that result in single quotes.
 */
#include "model/shown_text.h"

#include <algorithm>

namespace tavrin::model {
namespace {

// The length of the valid UTF-8 character at `at`, or 0 when the byte there does not start one
// (overlong forms, surrogates and values past U+10FFFF do not).
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The narrower second-byte ranges exclude the bad forms: after E0 only A0-BF (no overlong
    // form), after ED only 80-9F (no surrogates), after F0 only 90-BF, and after F4 only 80-8F
    // (nothing past U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes 80-BF, the overlong leads C0 and C1, and F5-FF start no character.
        return 0;
    }
    // The length check comes first, so a character cut off by the end of the text is rejected
    // without reading past it.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Upper-case hex of each nibble, so 0x1B gives \x1B.
    out.append("\\x").push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
}

}  // namespace

std::string EscapedForDisplay(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = CharacterLength(text, at);
        // A byte that starts no valid character is escaped alone and the scan resumes at the next
        // byte, so one bad byte does not swallow the valid text after it.
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            AppendEscaped(out, lead);
            ++at;
        } else if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls (CSI among them).
            AppendEscaped(out, lead);
            AppendEscaped(out, static_cast<unsigned char>(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string ShownInput(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return EscapedForDisplay(text);
    // Stops before the first character that would end past `limit` bytes, counting an invalid byte
    // as one: with limit 4, the 6 bytes "abc", é, "!" keep "abc" and give "abc… (6 bytes)". The
    // limit counts input bytes, so the escaped result can be longer.
    std::size_t cut = 0;
    while (cut < text.size()) {
        const std::size_t length = std::max<std::size_t>(CharacterLength(text, cut), 1);
        if (cut + length > limit)
            break;
        cut += length;
    }
    return EscapedForDisplay(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

std::string Quoted(std::string_view text, std::size_t limit)
{
    std::string quoted("'");
    quoted.append(ShownInput(text, limit)).push_back('\'');
    return quoted;
}

}  // namespace tavrin::model
