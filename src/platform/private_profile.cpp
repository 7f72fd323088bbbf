#include "platform/private_profile.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/atomic_file.h"

namespace tavrin::platform {
namespace {

// Read-modify-write of one file must not interleave with another thread's.
std::mutex writeMutex;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (LowerAscii(left[i]) != LowerAscii(right[i]))
            return false;
    return true;
}

struct Line {
    std::string_view text;  // without its line break
    std::size_t begin;      // offset in the file
    std::size_t end;        // offset past its line break
};

// Calls `visit(line)` for each line of `text` in order until it returns true.
template<typename Visit> void ForEachLine(std::string_view text, Visit visit)
{
    std::size_t start = 0;
    // A byte-order mark is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        start = 3;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
        if (visit(Line{text.substr(start, stop - start), start, newline == std::string_view::npos ? stop : stop + 1}))
            return;
        start = stop + 1;
    }
}

std::vector<Line> SplitLines(std::string_view text)
{
    // Room for every line at once: growing by doubling would copy the lines again and again and
    // leave up to twice the room.
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachLine(text, [&](const Line& line) {
        lines.push_back(line);
        return false;
    });
    return lines;
}

std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

std::optional<Entry> KeyLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Entry{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Where a section's lines are in the file.
struct SectionSpan {
    std::size_t header;     // line index of the header
    std::size_t lastEntry;  // line index of its last non-blank line (the header when none)
    std::size_t next;       // line index of the next header, or the line count
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (!name || !SameName(*name, section))
            continue;
        SectionSpan span{i, i, lines.size()};
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (SectionName(lines[j].text)) {
                span.next = j;
                break;
            }
            if (!Trim(lines[j].text).empty())
                span.lastEntry = j;
        }
        return span;
    }
    return std::nullopt;
}

// Reads: the entries of the first section named `section`, in order, line by line without keeping
// the lines, until `visit` returns true.
template<typename Visit> void VisitSectionEntries(std::string_view text, std::string_view section, Visit visit)
{
    bool inSection = false;
    ForEachLine(text, [&](const Line& line) {
        if (const auto name = SectionName(line.text)) {
            if (inSection)
                return true;
            inSection = SameName(*name, section);
            return false;
        }
        const auto entry = inSection ? KeyLine(line.text) : std::nullopt;
        return entry && visit(*entry);
    });
}

std::string Lowered(std::string_view name)
{
    std::string lowered(name);
    for (char& c : lowered)
        c = LowerAscii(c);
    return lowered;
}

std::string Sanitised(std::string_view value)
{
    std::string text(value);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

}  // namespace

std::string_view Utf16Prefix(std::string_view text, std::size_t units)
{
    std::size_t used = 0, position = 0;
    while (position < text.size()) {
        const auto lead = static_cast<unsigned char>(text[position]);
        // A stray byte counts as one unit of its own.
        std::size_t length = 1;
        if (lead >= 0xC0 && lead < 0xE0)
            length = 2;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3;
        else if (lead >= 0xF0 && lead < 0xF8)
            length = 4;
        if (position + length > text.size())
            length = 1;
        const std::size_t cost = length == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        if (used + cost > units)
            break;
        used += cost;
        position += length;
    }
    return text.substr(0, position);
}

std::string CutToUtf16Units(std::string_view text, std::size_t units)
{
    return std::string(Utf16Prefix(text, units));
}

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    std::optional<std::string> found;
    VisitSectionEntries(text, section, [&](const Entry& entry) {
        if (!SameName(entry.key, key))
            return false;
        found.emplace(Unquote(entry.value));
        return true;
    });
    return found;
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value)
{
    const std::string_view newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::vector<Line> lines = SplitLines(text);
    const auto span = FindSection(lines, section);
    std::string result(text);

    if (!span) {
        if (!key || !value)
            return result;
        if (!result.empty() && result.back() != '\n')
            result += newline;
        result.append("[").append(section).append("]").append(newline);
        result.append(*key).append("=").append(Sanitised(*value)).append(newline);
        return result;
    }
    if (!key) {
        const std::size_t from = lines[span->header].begin;
        const std::size_t to = span->next < lines.size() ? lines[span->next].begin : text.size();
        return result.erase(from, to - from);
    }
    for (std::size_t i = span->header + 1; i < span->next; ++i) {
        const auto entry = KeyLine(lines[i].text);
        if (!entry || !SameName(entry->key, *key))
            continue;
        if (!value)
            return result.erase(lines[i].begin, lines[i].end - lines[i].begin);
        const bool hadBreak = lines[i].end > lines[i].begin + lines[i].text.size();
        const std::string replacement
            = std::string(*key) + "=" + Sanitised(*value) + (hadBreak ? std::string(newline) : std::string());
        return result.replace(lines[i].begin, lines[i].end - lines[i].begin, replacement);
    }
    if (!value)
        return result;
    // A new key goes after the section's last entry, before the blank lines that separate sections.
    const Line& after = lines[span->lastEntry];
    std::string insertion = std::string(*key) + "=" + Sanitised(*value) + std::string(newline);
    if (after.end == after.begin + after.text.size())  // the last line of a file without a final newline
        insertion = std::string(newline) + insertion.substr(0, insertion.size() - newline.size());
    return result.insert(after.end, insertion);
}

std::vector<std::optional<std::string_view>> FindProfileValues(
    std::string_view text, std::string_view section, std::span<const std::string_view> keys)
{
    // The wanted keys sorted without regard to case, each with its place in `keys`; a line's key is
    // looked up among them, so that nothing is kept per line.
    const auto lessIgnoringCase = [](std::string_view left, std::string_view right) {
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
            [](char a, char b) { return LowerAscii(a) < LowerAscii(b); });
    };
    std::vector<std::size_t> order(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k)
        order[k] = k;
    // Keys that differ only in case keep their order (sort, not stable_sort, which takes a buffer).
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        if (lessIgnoringCase(keys[left], keys[right]))
            return true;
        return !lessIgnoringCase(keys[right], keys[left]) && left < right;
    });

    std::vector<std::optional<std::string_view>> found(keys.size());
    std::size_t left = keys.size();
    VisitSectionEntries(text, section, [&](const Entry& entry) {
        auto match = std::lower_bound(order.begin(), order.end(), entry.key,
            [&](std::size_t wanted, std::string_view key) { return lessIgnoringCase(keys[wanted], key); });
        // The first line of a key is the one read; a key asked for twice gets it in both places.
        for (; match != order.end() && SameName(keys[*match], entry.key); ++match)
            if (!found[*match]) {
                found[*match] = Unquote(entry.value);
                --left;
            }
        return left == 0;
    });
    return found;
}

namespace {

// A line as a batch of writes leaves it: its text and its line break.
struct WrittenLine {
    std::string text;
    std::string lineBreak;
};

// The batch's state while it applies one write after another, as SetProfileValue would to the text
// it had left: lines of the section replaced, lines added after the section's last entry, and
// whether the text holds a "\r\n" by now (the line break of the writes that follow).
class SectionWrites {
public:
    // `written`: the keys the batch writes, in lower case; only their lines are kept aside.
    SectionWrites(std::string_view text, const std::vector<Line>& lines, const SectionSpan& span,
        const std::unordered_set<std::string>& written)
        : text_(text)
        , lines_(lines)
        , lastEntry_(span.lastEntry)
        , crlf_(text.find("\r\n") != std::string_view::npos)
    {
        for (std::size_t i = span.header + 1; i < span.next; ++i)
            if (const auto entry = KeyLine(lines[i].text))
                if (std::string lowered = Lowered(entry->key); written.contains(lowered))
                    byKey_.try_emplace(std::move(lowered), &Original(i));
    }

    void Write(std::string_view key, std::string_view value)
    {
        const std::string_view newline = crlf_ ? "\r\n" : "\n";
        std::string line = std::string(key) + "=" + Sanitised(value);
        std::string lowered = Lowered(key);
        if (const auto found = byKey_.find(lowered); found != byKey_.end()) {
            WrittenLine& written = *found->second;
            written = {std::move(line), written.lineBreak.empty() ? std::string() : std::string(newline)};
            return;
        }
        // After the last line without a break, the new line starts with one and ends without.
        WrittenLine& tail = addedLines_.empty() ? Original(lastEntry_) : addedLines_.back();
        if (tail.lineBreak.empty()) {
            tail.lineBreak = newline;
            crlf_ = crlf_ || (!tail.text.empty() && tail.text.back() == '\r');
            addedLines_.push_back({std::move(line), std::string()});
        } else {
            addedLines_.push_back({std::move(line), std::string(newline)});
        }
        byKey_.emplace(std::move(lowered), &addedLines_.back());
    }

    std::string Result() const
    {
        std::string result(text_.substr(0, lines_.front().begin));
        result.reserve(text_.size() + addedLines_.size() * 16);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (const auto changed = changed_.find(i); changed != changed_.end())
                result.append(changed->second.text).append(changed->second.lineBreak);
            else
                result.append(text_.substr(lines_[i].begin, lines_[i].end - lines_[i].begin));
            if (i == lastEntry_)
                for (const WrittenLine& added : addedLines_)
                    result.append(added.text).append(added.lineBreak);
        }
        return result;
    }

private:
    // The line at `index` of the text as it will be written (a node of changed_: it stays put).
    WrittenLine& Original(std::size_t index)
    {
        const auto [at, inserted] = changed_.try_emplace(index);
        if (inserted) {
            const Line& line = lines_[index];
            at->second.text = line.text;
            at->second.lineBreak
                = text_.substr(line.begin + line.text.size(), line.end - line.begin - line.text.size());
        }
        return at->second;
    }

    std::string_view text_;
    const std::vector<Line>& lines_;
    std::size_t lastEntry_;
    bool crlf_;
    std::unordered_map<std::size_t, WrittenLine> changed_;  // lines of the text, by index
    std::deque<WrittenLine> addedLines_;                    // a deque: its lines stay put too
    std::unordered_map<std::string, WrittenLine*> byKey_;   // each key's first line, in lower case
};

}  // namespace

std::string SetProfileValues(
    std::string_view text, std::string_view section, std::span<const std::pair<std::string, std::string>> values)
{
    if (values.empty())
        return std::string(text);
    std::unordered_set<std::string> written;
    for (const auto& value : values)
        written.insert(Lowered(value.first));
    std::vector<Line> lines = SplitLines(text);
    if (const auto span = FindSection(lines, section)) {
        SectionWrites writes(text, lines, *span, written);
        for (const auto& [key, value] : values)
            writes.Write(key, value);
        return writes.Result();
    }
    // The first write adds the section at the end; the others go into it.
    const std::string added = SetProfileValue(text, section, values.front().first, values.front().second);
    lines = SplitLines(added);
    SectionWrites writes(added, lines, *FindSection(lines, section), written);
    for (const auto& [key, value] : values.subspan(1))
        writes.Write(key, value);
    return writes.Result();
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view fallback,
    const std::string& path, std::size_t bufferUnits)
{
    const std::size_t units = bufferUnits > 0 ? bufferUnits - 1 : 0;
    if (const auto text = ReadRegularFile(path, kProfileFileLimit))
        if (auto value = FindProfileValue(*text, section, key))
            return CutToUtf16Units(*value, units);
    // Like the platform function, trailing blanks of the default are dropped.
    std::string_view trimmedDefault = fallback;
    while (!trimmedDefault.empty() && IsBlank(trimmedDefault.back()))
        trimmedDefault.remove_suffix(1);
    return CutToUtf16Units(trimmedDefault, units);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback, const std::string& path)
{
    const std::string text = GetPrivateProfileString(section, key, "", path);
    int value = 0;
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    return error == std::errc() && end != begin ? value : fallback;
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
    std::optional<std::string_view> value, const std::string& path)
{
    std::lock_guard lock(writeMutex);
    std::string current;
    if (auto text = ReadRegularFile(path, kProfileFileLimit)) {
        current = std::move(*text);
    } else {
        std::error_code error;
        // A file that exists but cannot be read must not be replaced by a fresh one.
        if (std::filesystem::exists(path, error) || error)
            return false;
    }
    const std::string updated = SetProfileValue(current, section, key, value);
    if (updated == current)
        return true;
    std::string error;
    return WriteFileAtomically(path, updated, error);
}

}  // namespace tavrin::platform
