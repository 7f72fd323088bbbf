// Writing the JSON form: the readable part from the decoded file, then, when importing that part
// alone would not give the file's own bytes, the bytes that differ as "raw" patches.
#include <algorithm>
#include <memory>

#include "model/macro_record.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"
#include "profiles/profile_json_terms.h"

namespace tavrin::profiles {

namespace {

// Equal bytes between two differences that still join them into one patch: a patch's own words
// cost about as much as ten bytes written twice in hexadecimal.
constexpr std::size_t kPatchJoinGap = 10;

class DocumentWriter {
public:
    DocumentWriter(const ProfileData& data, const ProfileJsonTerms& terms, std::string& out)
        : data_(data)
        , terms_(terms)
        , out_(out)
    {
    }

    void Write()
    {
        out_ += "{\n  \"format\": ";
        AppendJsonString(out_, kProfileJsonFormat);
        out_ += ",\n  \"version\": ";
        out_ += std::to_string(kProfileJsonVersion);
        out_ += ",\n  \"whole\": true,\n";
        out_ += "  \"profiles\": [\n";
        for (int profile = 0; profile < kJsonProfiles; ++profile)
            WriteProfile(profile);
        out_ += "  ],\n  \"macros\": [";
        for (std::size_t m = 0; m < data_.macros.size(); ++m)
            WriteMacro(data_.macros[m], m + 1 == data_.macros.size());
        out_ += data_.macros.empty() ? "]" : "  ]";
    }

private:
    void WriteProfile(int profile)
    {
        out_ += "    {\n      \"profile\": ";
        out_ += static_cast<char>('1' + profile);
        out_ += ",\n      \"keys\": {";
        bool first = true;
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r)
            if (!model::IsGKeyRecord(r))
                WriteRecord(profile, r, terms_.RecordName(r), first);
        out_ += first ? "},\n" : "\n      },\n";
        for (int bank = 0; bank < 2; ++bank) {
            out_ += "      \"gKeysBank";
            out_ += static_cast<char>('1' + bank);
            out_ += "\": {";
            first = true;
            for (int g = 0; g < static_cast<int>(model::kGKeyCount); ++g)
                WriteRecord(profile, model::GRecord(g, bank), std::string{'G', static_cast<char>('1' + g)}, first);
            out_ += first ? "},\n" : "\n      },\n";
        }
        out_ += "      \"colourKeyRecords\": [";
        first = true;
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r) {
            if (data_.Record(profile, r).colourKeyFlag == 0)
                continue;
            out_ += first ? "" : ", ";
            out_ += std::to_string(r);
            first = false;
        }
        out_ += profile + 1 < kJsonProfiles ? "]\n    },\n" : "]\n    }\n";
    }

    void Member(std::string_view name)
    {
        out_ += memberCount_++ ? ", \"" : "\"";
        out_ += name;
        out_ += "\": ";
    }
    void Number(std::string_view name, std::uint64_t value)
    {
        Member(name);
        out_ += std::to_string(value);
    }
    void Text(std::string_view name, const std::optional<std::u16string>& text)
    {
        Member(name);
        AppendJsonString(out_, text ? std::u16string_view(*text) : std::u16string_view());
    }
    void Name(std::string_view name, const std::string& value)
    {
        Member(name);
        AppendJsonString(out_, std::string_view(value));
    }

    // One record as one line, when it holds more than its default.
    void WriteRecord(int profile, std::size_t record, const std::string& name, bool& first)
    {
        const std::size_t number = model::RecordNumber(profile, record);
        const model::KeyRecord& r = data_.records[number];
        const model::KeyRecord blank = DefaultRecordOf(profile, record);
        if (r.kind == blank.kind && r.aux == blank.aux && r.value == blank.value)
            return;
        out_ += first ? "\n        " : ",\n        ";
        first = false;
        AppendJsonString(out_, std::string_view(name));
        out_ += ": {";
        memberCount_ = 0;
        bool valueSaid = true;  // by the member that names what the key does
        std::optional<std::string> named;
        switch (r.kind) {
        case model::KIND_DEFAULT:
        case model::KIND_DISABLED:
        case model::KIND_STOP_MACRO:
            Member(r.kind == model::KIND_DEFAULT     ? "default"
                    : r.kind == model::KIND_DISABLED ? "disabled"
                                                     : "stopMacro");
            out_ += "true";
            valueSaid = r.value == 0;
            break;
        case model::KIND_PROGRAM:
        case model::KIND_TEXT:
            Text(r.kind == model::KIND_PROGRAM ? "program" : "text", data_.texts[number]);
            break;  // the value is the text's place in the file's text area
        case model::KIND_MACRO:
            Number("macro", r.value);
            break;
        case model::KIND_KEY:
            named = terms_.KeyName(r.value);
            if (named)
                Name("key", *named);
            break;
        case model::KIND_MEDIA:
            named = terms_.MediaName(r.value);
            if (named)
                Name("media", *named);
            break;
        case model::KIND_FUNCTION:
            named = terms_.FunctionName(r.value);
            if (named)
                Name("function", *named);
            break;
        default:
            break;
        }
        if (memberCount_ == 0) {
            Number("kind", r.kind);
            valueSaid = r.value == 0;
        }
        if (!valueSaid)
            Number("value", r.value);
        if (r.aux != blank.aux)
            Number(r.kind == model::KIND_MACRO ? "cycles" : "aux", r.aux);
        out_ += "}";
    }

    void WriteMacro(const model::MacroRecord& macro, bool last)
    {
        out_ += "\n    {";
        memberCount_ = 0;
        Number("id", macro.id);
        Member("name");
        AppendJsonString(out_, std::u16string_view(model::MacroName(macro)));
        if (const auto play = ProfileJsonTerms::PlayModeName(macro.playMode)) {
            Member("play");
            AppendJsonString(out_, *play);
        } else {
            Number("play", macro.playMode);
        }
        Number("cycles", macro.cycles);
        Member("actions");
        out_ += "[";
        for (std::size_t a = 0; a < macro.actionCount; ++a) {
            const model::MacroAction& action = macro.actions[a];
            out_ += a ? ",\n      {" : "\n      {";
            memberCount_ = 0;
            Number("delay", action.delay);
            if (const auto key = terms_.KeyName(action.key))
                Name(action.release ? "release" : "press", *key);
            else
                Number(action.release ? "release" : "press", action.key);
            out_ += "}";
        }
        out_ += macro.actionCount ? "\n    ]}" : "]}";
        out_ += last ? "\n" : ",";
    }

    const ProfileData& data_;
    const ProfileJsonTerms& terms_;
    std::string& out_;
    int memberCount_ = 0;
};

void AppendHex(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Through a small buffer, as AppendJsonString does.
    char digits[512];
    while (!bytes.empty()) {
        const std::size_t count = std::min(bytes.size(), sizeof digits / 2);
        for (std::size_t k = 0; k < count; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[k]);
            digits[2 * k] = kDigits[byte >> 4];
            digits[2 * k + 1] = kDigits[byte & 0x0F];
        }
        out.append(digits, 2 * count);
        bytes.remove_prefix(count);
    }
}

// The patches that turn `made` into `file`: runs of differing bytes, and the whole of what a longer
// file holds past `made` (a reader then never makes more bytes than the document carries).
void AppendRaw(std::string& out, std::string_view made, std::string_view file)
{
    const std::size_t size = file.size();
    const std::size_t common = std::min(made.size(), size);
    // Past what the readable part makes, a longer file is patched whole.
    const bool longer = size > made.size();
    const auto differs = [&](std::size_t i) { return i < common ? file[i] != made[i] : longer; };
    // Written in place (a patch may be megabytes of hexadecimal), and taken back when the file
    // needs none.
    const std::size_t before = out.size();
    out += ",\n  \"raw\": {\"length\": ";
    out += std::to_string(size);
    out += ", \"patches\": [";
    bool patched = false;
    for (std::size_t at = 0; at < size;) {
        if (at < common) {  // equal stretches are skipped a word at a time
            at = static_cast<std::size_t>(
                std::mismatch(file.begin() + static_cast<std::ptrdiff_t>(at),
                    file.begin() + static_cast<std::ptrdiff_t>(common), made.begin() + static_cast<std::ptrdiff_t>(at))
                    .first
                - file.begin());
            if (at == size)
                break;
        }
        if (!differs(at)) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        for (std::size_t same = 0; end < size && same < kPatchJoinGap; ++end) {
            if (end >= common) {
                end = size;
                break;
            }
            same = differs(end) ? 0 : same + 1;
        }
        while (!differs(end - 1))
            --end;
        out += patched ? ",\n    {\"at\": " : "\n    {\"at\": ";
        patched = true;
        out += std::to_string(at);
        out += ", \"hex\": \"";
        AppendHex(out, file.substr(at, end - at));
        out += "\"}";
        at = end;
    }
    if (!patched && made.size() == size)
        out.resize(before);
    else
        out += patched ? "\n  ]}" : "]}";
}

// Turns `data` into what importing its readable part gives: the fields that part names, a fresh
// key section header, an empty fourth block and macros made anew from their fields. The import's
// own path (MakeFresh and PutProfile) must give the same; the tests and the fuzz target import
// every export to check it.
void KeepOnlyTheReadablePart(ProfileData& data)
{
    data.keySectionHeader = NewKeySectionHeader();
    for (int block = 0; block < static_cast<int>(model::kRecordBlocks); ++block) {
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r) {
            model::KeyRecord& record = data.Record(block, r);
            const bool text = record.kind == model::KIND_PROGRAM || record.kind == model::KIND_TEXT;
            if (block >= kJsonProfiles) {
                record = DefaultRecordOf(block, r);
                data.SetText(model::RecordNumber(block, r), std::nullopt);
                continue;
            }
            record.colourKeyFlag = record.colourKeyFlag != 0 ? 1 : 0;
            record.reserved = 0;
            if (text)
                record.value = 0;
        }
    }
    for (model::MacroRecord& macro : data.macros) {
        model::MacroRecord made = model::EmptyMacroRecord();
        model::SetMacroName(made, model::MacroName(macro));
        made.cycles = macro.cycles;
        made.playMode = macro.playMode;
        made.id = macro.id;
        made.actionCount = macro.actionCount;
        for (std::size_t a = 0; a < macro.actionCount; ++a)
            made.actions[a] = {macro.actions[a].delay, macro.actions[a].key,
                macro.actions[a].release != 0 ? std::uint16_t{1} : std::uint16_t{0}};
        macro = made;
    }
}

}  // namespace

bool ExportProfileJson(std::string_view fileBytes, const model::LanguageTexts& english, std::string& out)
{
    // Written straight into `out`, whose room a caller may keep from one export to the next.
    out.clear();
    auto data = std::make_unique<ProfileData>();
    if (!DecodeProfileFile(fileBytes, *data))
        return false;
    const ProfileJsonTerms terms(english);
    out.reserve(4096 + data->textBytes * 2);
    DocumentWriter(*data, terms, out).Write();
    // What the readable part alone gives, which the raw bytes then mend.
    std::lock_guard lock(data->lock);
    KeepOnlyTheReadablePart(*data);
    const std::optional<std::string> readable = EncodeProfileFile(*data);
    if (!readable) {
        out.clear();
        return false;
    }
    AppendRaw(out, *readable, fileBytes);
    out += "\n}\n";
    return true;
}

bool LooksLikeJson(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '{';
}

}  // namespace tavrin::profiles
