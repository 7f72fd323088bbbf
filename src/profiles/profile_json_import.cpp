// Reading the JSON form: the whole document is read and checked, every mistake noted with its
// path, before a profile file is made from it; a document with raw bytes must not contradict its
// own readable part.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>

#include "model/json_reader.h"
#include "model/macro_record.h"
#include "model/text_encoding.h"
#include "profiles/profile_data.h"
#include "profiles/profile_file.h"
#include "profiles/profile_json.h"
#include "profiles/profile_json_terms.h"

namespace tavrin::profiles {

namespace {

// Errors past this count are still counted but not stored, and Finish adds one line for the rest.
// With 57 errors, for example, 50 messages are kept and then "and 7 more errors" is added.
constexpr std::size_t kMaxErrors = 50;
// The limit appears as a literal inside ReadMacro's error text. This assertion stops the build if
// the constant changes and the message is not changed with it.
static_assert(model::kMaxMacroActions == 2000, "said in a message");
// Inclusive upper bounds passed to Integer for fields stored as 16-bit and 32-bit unsigned
// numbers, so the casts made after reading cannot wrap.
constexpr std::int64_t kMaxU16 = 0xFFFF;
constexpr std::int64_t kMaxU32 = 0xFFFFFFFF;
// Deep enough for any value a member of the form may hold by mistake.
constexpr int kSkipDepth = 16;

using Kind = model::JsonReader::Kind;

// For these two kinds the record's value is the text's place in the file's text area, not a code.
// So the value is refused in the document, set when encoding, and compared through the texts
// instead.
bool HasText(std::uint16_t kind)
{
    return kind == model::KIND_PROGRAM || kind == model::KIND_TEXT;
}

// Builds the text as a JSON string, so names in messages appear as the document would write them.
std::string Quoted(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// One record the document names, with its text for a program or text key.
struct NamedRecord {
    // Index within one profile's block of records, from 0 to kRecordsPerBlock - 1. It is not the
    // number across the whole file, which model::RecordNumber gives.
    std::size_t record = 0;
    // Starts as the default record and is then overwritten by whatever the assignment's members
    // say.
    model::KeyRecord fields{};
    // Set only for program or text kinds. When such a kind is chosen through a bare "kind" number,
    // ReadAssignment puts an empty text here, so text kinds always carry one.
    std::optional<std::u16string> text;
};

struct NamedProfile {
    // Records in document order, each record at most once; ReadNamedRecord's bitset refuses a
    // repeat.
    std::vector<NamedRecord> records;
    // Absent when the member is left out, which keeps the base file's colour marks. An empty
    // vector clears every mark in PutProfile.
    std::optional<std::vector<std::size_t>> colourKeyRecords;
};

struct RawPatch {
    // Byte offset in the finished file where the decoded bytes go.
    std::size_t at = 0;
    // Bytes decoded from the hex digits, two digits to a byte.
    std::string bytes;
};

struct RawBytes {
    // The size the finished file is cut or extended to before the patches are laid on.
    std::size_t length = 0;
    // Kept in ascending order without overlap (ReadPatch refuses anything else), so the last
    // patch's end is the furthest any patch reaches.
    std::vector<RawPatch> patches;
};

// Where a value lies in the document, put into words only when an error names it: documents hold
// hundreds of thousands of values, and only mistakes need their place spelled out.
class Path {
public:
    // A root path renders as the empty string, so top-level members print with no leading dot.
    Path() = default;
    // Each step keeps a pointer to its parent and a view of its name, not copies. A Path must not
    // outlive the Path it was made from, nor the string its name views.
    Path Member(std::string_view name) const { return Path(this, Step::Member, name, 0); }
    Path Key(std::string_view name) const { return Path(this, Step::Key, name, 0); }
    Path Item(std::size_t index) const { return Path(this, Step::Item, {}, index); }

    // "profiles[1].keys[\"Caps Lock\"]"
    std::string Text() const
    {
        // The parent's text is built first, recursively, so steps read from the root outward. For
        // example, root, Member("profiles"), Item(1), Member("keys"), Key("Caps Lock") gives
        // profiles[1].keys["Caps Lock"].
        std::string text = parent_ ? parent_->Text() : std::string();
        switch (step_) {
        case Step::Member:
            // A dot goes only between steps, so the first member after the root has none before
            // it.
            if (!text.empty())
                text += '.';
            text += name_;
            break;
        case Step::Key:
            text += '[';
            // Key names are written as JSON strings, so names holding spaces or quotes stay
            // readable and unambiguous.
            AppendJsonString(text, name_);
            text += ']';
            break;
        case Step::Item:
            text += '[';
            text += std::to_string(index_);
            text += ']';
            break;
        case Step::Root:
            break;
        }
        return text;
    }

private:
    enum class Step { Root, Member, Key, Item };
    Path(const Path* parent, Step step, std::string_view name, std::size_t index)
        : parent_(parent)
        , step_(step)
        , name_(name)
        , index_(index)
    {
    }

    const Path* parent_ = nullptr;
    Step step_ = Step::Root;
    // A view into the caller's string; it is valid only while that string is unchanged.
    std::string_view name_;
    std::size_t index_ = 0;
};

// Reads the document in one pass and fills its own fields with profiles, macros and raw bytes,
// appending messages to the caller's vector. Read must run before the accessors mean anything.
// Finish is called once at the end to note the errors that were left out.
class DocumentReader {
public:
    DocumentReader(std::string_view document, const ProfileJsonTerms& terms, std::vector<std::string>& errors)
        : json_(document)
        , terms_(terms)
        , errors_(errors)
    {
    }

    void Read()
    {
        // With a root that is not an object, only this one error is given; format and version are
        // not checked.
        if (json_.Peek() != Kind::Object) {
            Error("(document)", "a JSON object was expected");
            return;
        }
        json_.BeginObject();
        bool sawFormat = false;
        bool sawVersion = false;
        std::string member;
        // Members may come in any order, so the checks for members that must be present wait until
        // the loop ends.
        while (json_.NextMember(member)) {
            if (member == "format") {
                sawFormat = true;
                ReadFormat();
            } else if (member == "version") {
                sawVersion = true;
                ReadVersion();
            } else if (member == "whole") {
                bool value = false;
                // whole_ changes only when a well-formed boolean is read; a wrong kind leaves it
                // false.
                if (Expect(Kind::Boolean, root_.Member("whole"), "true or false") && json_.ReadBoolean(value))
                    whole_ = value;
            } else if (member == "profiles") {
                ReadArray(root_.Member("profiles"), [this](const Path& path) { ReadProfile(path); });
            } else if (member == "macros") {
                ReadArray(root_.Member("macros"), [this](const Path& path) { ReadMacro(path); });
            } else if (member == "raw") {
                ReadRaw();
            } else {
                UnknownMember(root_, member);
            }
        }
        // A syntax failure anywhere wins. The reader's own message is added, and the checks for
        // missing members are skipped, because the document was not read to its end. Field errors
        // already collected stay in the list.
        if (!json_.Failed() && !json_.AtEnd())
            json_.Fail("more text follows the document");
        if (json_.Failed()) {
            errors_.push_back(json_.Error());
            return;
        }
        if (!sawFormat)
            Error("format", "missing: a document of this form says \"format\": \"tavrin-profiles\"");
        if (!sawVersion)
            Error("version", "missing: this program reads version 1");
        // Raw bytes are laid over a file built from the document alone, never over a base file, so
        // they need "whole".
        if (raw_ && !whole_)
            Error("raw", "only a whole document (\"whole\": true) can carry raw bytes");
    }

    void Finish()
    {
        // errorCount_ counts every error, including those never stored, so the difference is
        // exactly the number left out.
        if (errorCount_ > kMaxErrors)
            errors_.push_back("and " + std::to_string(errorCount_ - kMaxErrors) + " more errors");
    }

    bool Whole() const { return whole_; }
    std::array<std::optional<NamedProfile>, kJsonProfiles>& Profiles() { return profiles_; }
    const model::MacroList& Macros() const { return macros_; }
    const std::optional<RawBytes>& Raw() const { return raw_; }

    // A mistake at a place in the document, or at one named in words ("(base file)").
    void Error(const Path& path, const std::string& what) { Error(path.Text(), what); }
    // Every call is counted, but only the first kMaxErrors are stored. The counter rises even when
    // the message is dropped.
    void Error(std::string_view place, const std::string& what)
    {
        if (++errorCount_ <= kMaxErrors)
            errors_.push_back(std::string(place) + ": " + what);
    }

private:
    void UnknownMember(const Path& path, const std::string& member)
    {
        // The value is skipped so the reader stands at the next member and reading goes on.
        Error(path.Member(member), "unknown member");
        json_.SkipValue(kSkipDepth);
    }

    // Whether the next value is of that kind; if not, says what was expected and passes over it.
    bool Expect(Kind kind, const Path& path, std::string_view what)
    {
        // On a mismatch the value is always skipped, so callers can simply return. No message is
        // added once the reader has failed, which keeps a syntax error from producing a second,
        // misleading one.
        if (json_.Peek() == kind)
            return true;
        if (!json_.Failed())
            Error(path, std::string(what) + " was expected");
        json_.SkipValue(kSkipDepth);
        return false;
    }

    // Gives nullopt for a wrong kind, an unreadable number or a number out of range; the range is
    // inclusive. For example, least 1, most 3 and a value of 4 gives "4 is outside 1-3".
    std::optional<std::int64_t> Integer(const Path& path, std::int64_t least, std::int64_t most)
    {
        std::int64_t number = 0;
        if (!Expect(Kind::Number, path, "a whole number") || !json_.ReadInteger(number))
            return std::nullopt;
        if (number < least || number > most) {
            Error(path, std::to_string(number) + " is outside " + std::to_string(least) + "-" + std::to_string(most));
            return std::nullopt;
        }
        return number;
    }

    // Gives UTF-16 text, as stored for program and text keys and macro names. Word below gives
    // UTF-8 for names compared against the terms.
    std::optional<std::u16string> String(const Path& path)
    {
        std::u16string text;
        if (!Expect(Kind::String, path, "a string") || !json_.ReadString(text))
            return std::nullopt;
        return text;
    }

    // A name or word of the form, as UTF-8.
    std::optional<std::string> Word(const Path& path)
    {
        std::string word;
        if (!Expect(Kind::String, path, "a string") || !json_.ReadString(word))
            return std::nullopt;
        return word;
    }

    // Each item gets its own path, indexed from 0, and readItem must consume exactly one value, or
    // report and skip it.
    template<typename ReadItem> void ReadArray(const Path& path, ReadItem readItem)
    {
        if (!Expect(Kind::Array, path, "an array"))
            return;
        json_.BeginArray();
        for (std::size_t i = 0; json_.NextItem(); ++i)
            readItem(path.Item(i));
    }

    void ReadFormat()
    {
        // A wrong kind is reported by Expect inside Word. Only a string that differs from the
        // form's name adds the second message.
        const auto format = Word(root_.Member("format"));
        if (format && *format != kProfileJsonFormat)
            Error("format", Quoted(*format) + " is not \"tavrin-profiles\"");
    }

    void ReadVersion()
    {
        std::int64_t version = 0;
        // Read without Integer's range, so any integer is accepted and then compared exactly
        // against the one version read.
        if (!Expect(Kind::Number, root_.Member("version"), "a whole number") || !json_.ReadInteger(version))
            return;
        if (version != kProfileJsonVersion)
            Error("version", std::to_string(version) + " is not a version this program reads (it reads 1)");
    }

    void ReadProfile(const Path& path)
    {
        // The profile number may come after the keys, so records are gathered into a local profile
        // and placed in their slot only once the number is known.
        if (!Expect(Kind::Object, path, "an object"))
            return;
        json_.BeginObject();
        NamedProfile profile;
        std::optional<std::int64_t> number;
        // Shared by "keys" and both G key banks, so the same record named in two of them is caught
        // as a repeat.
        std::bitset<model::kRecordsPerBlock> named;
        std::string member;
        while (json_.NextMember(member)) {
            if (member == "profile") {
                // A repeated "profile" member replaces the earlier number, even with nullopt when
                // the later one is invalid.
                number = Integer(path.Member(member), 1, kJsonProfiles);
            } else if (member == "keys") {
                ReadKeys(path.Member(member), profile, named);
            } else if (member == "gKeysBank1" || member == "gKeysBank2") {
                // The member's last character picks the bank: "gKeysBank1" gives 0 and
                // "gKeysBank2" gives 1.
                ReadGKeys(path.Member(member), member.back() - '1', profile, named);
            } else if (member == "colourKeyRecords") {
                // Emplaced before the array is read, so an empty array still counts as given.
                // Out-of-range items are reported and left out.
                profile.colourKeyRecords.emplace();
                ReadArray(path.Member(member), [&](const Path& item) {
                    if (const auto record = Integer(item, 0, model::kRecordsPerBlock - 1))
                        profile.colourKeyRecords->push_back(static_cast<std::size_t>(*record));
                });
            } else {
                UnknownMember(path, member);
            }
        }
        // After a syntax failure nothing is stored and no further error is added.
        if (json_.Failed())
            return;
        if (!number) {
            Error(path.Member("profile"), "missing: which profile, 1 to 3");
            return;
        }
        // Integer has kept the number within 1 to kJsonProfiles, so the index runs from 0 to
        // kJsonProfiles - 1.
        auto& slot = profiles_[static_cast<std::size_t>(*number - 1)];
        // The first description of a profile is kept and the later one is refused whole.
        if (slot) {
            Error(path.Member("profile"), "profile " + std::to_string(*number) + " is described twice");
            return;
        }
        slot = std::move(profile);
    }

    void ReadKeys(const Path& path, NamedProfile& profile, std::bitset<model::kRecordsPerBlock>& named)
    {
        if (!Expect(Kind::Object, path, "an object of keys"))
            return;
        json_.BeginObject();
        std::string name;
        while (json_.NextMember(name)) {
            const Path keyPath = path.Key(name);
            const std::optional<std::size_t> record = terms_.Record(name);
            // G key records are refused here so each G key has a single spelling, the one with its
            // bank. A name the terms don't know gets the hint from terms_.KeyHint.
            if (!record || model::IsGKeyRecord(*record)) {
                Error(keyPath,
                    record ? std::string("a G key: name it in gKeysBank1 or gKeysBank2")
                           : "no key of this keyboard has this name" + terms_.KeyHint(name));
                json_.SkipValue(kSkipDepth);
                continue;
            }
            ReadNamedRecord(keyPath, *record, profile, named);
        }
    }

    void ReadGKeys(const Path& path, int bank, NamedProfile& profile, std::bitset<model::kRecordsPerBlock>& named)
    {
        if (!Expect(Kind::Object, path, "an object of G keys"))
            return;
        json_.BeginObject();
        std::string name;
        while (json_.NextMember(name)) {
            const Path keyPath = path.Key(name);
            // GKeyOfName turns a name into a G key number; model::GRecord then combines it with
            // the bank to give the record index.
            const std::optional<int> g = GKeyOfName(name);
            if (!g) {
                Error(keyPath, "the G keys are named G1 to G9");
                json_.SkipValue(kSkipDepth);
                continue;
            }
            ReadNamedRecord(keyPath, model::GRecord(*g, bank), profile, named);
        }
    }

    void ReadNamedRecord(
        const Path& path, std::size_t record, NamedProfile& profile, std::bitset<model::kRecordsPerBlock>& named)
    {
        // The assignment is read before the repeat check, so its value is always consumed. A
        // repeated key with an invalid assignment reports only the assignment's errors.
        std::optional<NamedRecord> read = ReadAssignment(path, record);
        if (!read)
            return;
        if (named.test(record)) {
            Error(path, "this key is named twice");
            return;
        }
        named.set(record);
        profile.records.push_back(std::move(*read));
    }

    // One key's assignment: one member that says what the key does, and the fields it leaves at
    // their default when they differ.
    std::optional<NamedRecord> ReadAssignment(const Path& path, std::size_t record)
    {
        // Every member is read, even after a mistake, so all of them are reported. valid collects
        // the outcome, and nothing is returned unless it stays true.
        if (!Expect(Kind::Object, path, "an object such as {\"key\": \"A\"} or {\"default\": true}"))
            return std::nullopt;
        json_.BeginObject();
        NamedRecord named;
        named.record = record;
        // Starts from the default record computed for profile 0, whichever profile the document
        // names; the members then overwrite the fields they speak of.
        named.fields = DefaultRecordOf(0, record);
        std::optional<std::string> saying;  // the member that says what the key does
        // Kept aside and applied after the loop, so it overrides the value set by "macro", "key",
        // "media" or "function" whatever the member order.
        std::optional<std::int64_t> value;
        std::optional<std::int64_t> aux;
        std::optional<std::string> auxMember;
        bool valid = true;
        std::string member;
        while (json_.NextMember(member)) {
            const Path memberPath = path.Member(member);
            std::optional<std::uint16_t> kind;
            if (member == "value") {
                value = Integer(memberPath, 0, kMaxU32);
                valid = valid && value;
                continue;
            }
            // Both names write the same aux field, so only one of them may appear; the later still
            // replaces the earlier value.
            if (member == "aux" || member == "cycles") {
                if (auxMember) {
                    Error(memberPath, "\"" + *auxMember + "\" says it already");
                    valid = false;
                }
                auxMember = member;
                aux = Integer(memberPath, 0, kMaxU16);
                valid = valid && aux;
                continue;
            }
            if (member == "default" || member == "disabled" || member == "stopMacro") {
                bool yes = false;
                // A wrong kind or an unreadable boolean leaves yes false, so valid falls even
                // where Expect was the one to report.
                if (Expect(Kind::Boolean, memberPath, "true") && json_.ReadBoolean(yes) && !yes)
                    Error(memberPath, "only true is meant; leave the member out instead");
                valid = valid && yes;
                kind = member == "default" ? model::KIND_DEFAULT
                    : member == "disabled" ? model::KIND_DISABLED
                                           : model::KIND_STOP_MACRO;
            } else if (member == "program" || member == "text") {
                std::optional<std::u16string> text = String(memberPath);
                // The limit counts UTF-16 units. An over-long text is reported and dropped, which
                // also makes valid false.
                if (text && text->size() > kMaxTextUnits) {
                    Error(memberPath, "longer than " + std::to_string(kMaxTextUnits) + " UTF-16 units");
                    text.reset();
                }
                valid = valid && text;
                named.text = std::move(text);
                kind = member == "program" ? model::KIND_PROGRAM : model::KIND_TEXT;
            } else if (member == "macro") {
                // The macro number is stored in value. It is not checked here against the macros
                // the document or base file hold.
                const auto id = Integer(memberPath, 0, kMaxU32);
                valid = valid && id;
                named.fields.value = static_cast<std::uint32_t>(id.value_or(0));
                kind = model::KIND_MACRO;
            } else if (member == "key" || member == "media" || member == "function") {
                kind = member == "key" ? model::KIND_KEY : member == "media" ? model::KIND_MEDIA : model::KIND_FUNCTION;
                const auto word = Word(memberPath);
                std::optional<std::uint32_t> found;
                if (word) {
                    const std::string& text = *word;
                    if (member == "key") {
                        if (const auto code = terms_.KeyCode(text))
                            found = *code;
                    } else {
                        // The media and function lookups give an optional, so found stays empty
                        // for an unknown name. "key" leaves it empty unless a key code is found.
                        found = member == "media" ? terms_.MediaIndex(text) : terms_.FunctionIndex(text);
                    }
                    if (!found && member == "key")
                        Error(memberPath, "unknown key " + Quoted(*word) + terms_.KeyHint(text));
                    else if (!found && member == "media")
                        Error(memberPath, "unknown media function " + Quoted(*word) + terms_.MediaHint(text));
                    else if (!found)
                        Error(memberPath, "unknown function " + Quoted(*word) + terms_.FunctionHint(text));
                }
                valid = valid && found;
                named.fields.value = found.value_or(0);
            } else if (member == "kind") {
                // Any raw kind number is accepted within 16 bits. Its value and aux come only from
                // "value" and "aux".
                const auto number = Integer(memberPath, 0, kMaxU16);
                valid = valid && number;
                kind = static_cast<std::uint16_t>(number.value_or(0));
            } else {
                UnknownMember(path, member);
                valid = false;
                continue;
            }
            // Exactly one member may say what the key does. A second one is reported, and its kind
            // still replaces the first, but valid is false so nothing is returned.
            if (saying) {
                Error(memberPath, "\"" + *saying + "\" already says what the key does");
                valid = false;
            }
            saying = member;
            named.fields.kind = kind.value_or(0);
        }
        if (json_.Failed())
            return std::nullopt;
        if (!saying) {
            Error(path, "says nothing the key does, for example {\"key\": \"A\"} or {\"default\": true}");
            return std::nullopt;
        }
        // Checked by the member name, so a macro kind given as a bare "kind" number still may not
        // have cycles.
        if (auxMember == "cycles" && *saying != "macro") {
            Error(path.Member("cycles"), "only a macro key has cycles");
            valid = false;
        }
        // For text kinds the value is the text's place, set when the file is encoded, so the
        // document may not give it.
        if (value && HasText(named.fields.kind)) {
            Error(path.Member("value"), "a program or text key's value is where its text lies, set when saved");
            valid = false;
        }
        if (!valid)
            return std::nullopt;
        // Applied only now, after every check, so a valid value overrides anything the saying
        // member set.
        if (value)
            named.fields.value = static_cast<std::uint32_t>(*value);
        if (aux)
            named.fields.aux = static_cast<std::uint16_t>(*aux);
        // A text kind reached through a bare "kind" number gets an empty text, so every text kind
        // carries one.
        if (HasText(named.fields.kind) && !named.text)
            named.text.emplace();
        return named;
    }

    void ReadMacro(const Path& path)
    {
        if (!Expect(Kind::Object, path, "an object"))
            return;
        json_.BeginObject();
        // The record starts empty, with one cycle when the document gives none, and is copied into
        // macros_ only if everything is valid.
        auto macro = std::make_unique<model::MacroRecord>(model::EmptyMacroRecord());
        macro->cycles = 1;
        bool hasId = false;
        bool valid = true;
        std::string member;
        while (json_.NextMember(member)) {
            const Path memberPath = path.Member(member);
            if (member == "id") {
                const auto id = Integer(memberPath, 0, kMaxU16);
                // Only a valid id counts as present, so an out-of-range id also draws the
                // "missing" error below.
                hasId = id.has_value();
                macro->id = static_cast<std::uint16_t>(id.value_or(0));
            } else if (member == "name") {
                const auto text = String(memberPath);
                // Names must be shorter than kMacroNameUnits, so the longest allowed is
                // kMacroNameUnits - 1 units, as the message says.
                if (text && text->size() >= model::kMacroNameUnits)
                    Error(memberPath, "longer than " + std::to_string(model::kMacroNameUnits - 1) + " UTF-16 units");
                else if (text)
                    model::SetMacroName(*macro, *text);
                valid = valid && text && text->size() < model::kMacroNameUnits;
            } else if (member == "play") {
                std::optional<std::uint16_t> mode;
                // The play mode may be given as a raw number or as one of the names
                // ProfileJsonTerms::PlayMode knows.
                if (json_.Peek() == Kind::Number) {
                    if (const auto number = Integer(memberPath, 0, kMaxU16))
                        mode = static_cast<std::uint16_t>(*number);
                } else if (const auto word = Word(memberPath)) {
                    mode = ProfileJsonTerms::PlayMode(*word);
                    if (!mode)
                        Error(
                            memberPath, "unknown play mode " + Quoted(*word) + " (once, repeat, until-pressed-again)");
                }
                valid = valid && mode;
                macro->playMode = mode.value_or(0);
            } else if (member == "cycles") {
                // The range 0 to 255 matches the 8-bit cycles field the cast writes.
                const auto cycles = Integer(memberPath, 0, 255);
                valid = valid && cycles;
                macro->cycles = static_cast<std::uint8_t>(cycles.value_or(0));
            } else if (member == "actions") {
                // The count is reset, so a repeated "actions" member replaces the earlier list
                // instead of adding to it.
                macro->actionCount = 0;
                ReadArray(memberPath, [&](const Path& item) {
                    // Once the array is full, the first extra item is reported while valid is
                    // still true. Later items are skipped without a message.
                    if (macro->actionCount == model::kMaxMacroActions) {
                        if (valid)
                            Error(item, "a macro holds at most 2000 actions");
                        valid = false;
                        json_.SkipValue(kSkipDepth);
                        return;
                    }
                    if (const auto action = ReadAction(item))
                        macro->actions[macro->actionCount++] = *action;
                    else
                        valid = false;
                });
            } else {
                UnknownMember(path, member);
                valid = false;
            }
        }
        if (json_.Failed())
            return;
        if (!hasId) {
            Error(path.Member("id"), "missing: the macro's number, which keys name");
            valid = false;
        }
        // The limit counts only macros stored so far; invalid ones were never pushed. It is
        // reported once, and every macro beyond it is dropped.
        if (macros_.size() == model::kMaxMacros) {
            if (!tooManyMacros_)
                Error(path, "a profile file holds at most " + std::to_string(model::kMaxMacros) + " macros");
            tooManyMacros_ = true;
            return;
        }
        if (valid)
            macros_.push_back(*macro);
    }

    std::optional<model::MacroAction> ReadAction(const Path& path)
    {
        if (!Expect(Kind::Object, path, "an object such as {\"delay\": 50, \"press\": \"A\"}"))
            return std::nullopt;
        json_.BeginObject();
        // Delay, key and release start at zero; an action must still name a key through "press" or
        // "release".
        model::MacroAction action{};
        bool hasKey = false;
        bool valid = true;
        std::string member;
        while (json_.NextMember(member)) {
            const Path memberPath = path.Member(member);
            if (member == "delay") {
                const auto delay = Integer(memberPath, 0, kMaxU32);
                valid = valid && delay;
                action.delay = static_cast<std::uint32_t>(delay.value_or(0));
            } else if (member == "press" || member == "release") {
                if (hasKey) {
                    Error(memberPath, "an action presses or releases one key");
                    valid = false;
                }
                hasKey = true;
                // A "release" member sets release to 1 and a "press" member sets it to 0; a second
                // key member is reported above.
                action.release = member == "release" ? 1 : 0;
                std::optional<std::uint16_t> code;
                if (json_.Peek() == Kind::Number) {
                    if (const auto number = Integer(memberPath, 0, kMaxU16))
                        code = static_cast<std::uint16_t>(*number);
                } else if (const auto word = Word(memberPath)) {
                    code = terms_.KeyCode(*word);
                    if (!code)
                        Error(memberPath, "unknown key " + Quoted(*word) + terms_.KeyHint(*word));
                }
                valid = valid && code;
                action.key = code.value_or(0);
            } else {
                UnknownMember(path, member);
                valid = false;
            }
        }
        if (!json_.Failed() && !hasKey) {
            Error(path, "says no key: {\"press\": \"A\"} or {\"release\": \"A\"}");
            valid = false;
        }
        // A syntax failure inside the action also gives nullopt, even when every member read was
        // valid.
        return valid && !json_.Failed() ? std::optional(action) : std::nullopt;
    }

    void ReadRaw()
    {
        const Path rawPath = root_.Member("raw");
        if (!Expect(Kind::Object, rawPath, "an object"))
            return;
        json_.BeginObject();
        RawBytes raw;
        bool hasLength = false;
        std::string member;
        while (json_.NextMember(member)) {
            if (member == "length") {
                // The length must be at least the key area and at most the largest profile file.
                // ApplyRaw checks it further against the encoded file.
                const auto length = Integer(rawPath.Member("length"), kKeyAreaSize, kLargestProfileFile);
                hasLength = length.has_value();
                raw.length = static_cast<std::size_t>(length.value_or(0));
            } else if (member == "patches") {
                ReadArray(rawPath.Member("patches"), [&](const Path& item) { ReadPatch(item, raw); });
            } else {
                UnknownMember(rawPath, member);
            }
        }
        if (json_.Failed())
            return;
        if (!hasLength)
            Error("raw.length", "missing: the length of the file");
        // Stored even when the length is missing; that error is already recorded, so the import
        // stops before ApplyRaw.
        raw_ = std::move(raw);
    }

    void ReadPatch(const Path& path, RawBytes& raw)
    {
        if (!Expect(Kind::Object, path, "an object such as {\"at\": 64, \"hex\": \"00ff\"}"))
            return;
        json_.BeginObject();
        std::optional<std::int64_t> at;
        // The digits are kept as a view without conversion and decoded only after the checks
        // below.
        std::optional<std::string_view> hex;
        std::string member;
        while (json_.NextMember(member)) {
            std::string_view digits;
            if (member == "at")
                at = Integer(path.Member(member), 0, kLargestProfileFile);
            else if (member != "hex")
                UnknownMember(path, member);
            else if (Expect(Kind::String, path.Member(member), "a string") && json_.ReadPlainString(digits))
                hex = digits;
        }
        if (json_.Failed())
            return;
        // For example, {"at": 64, "hex": "00ff"} passes here and becomes 2 bytes at offset 64. An
        // empty or odd-length hex string is refused.
        if (!at || !hex || hex->empty() || hex->size() % 2 != 0) {
            Error(path, "needs \"at\" and an even, non-empty number of hexadecimal digits in \"hex\"");
            return;
        }
        const std::size_t start = static_cast<std::size_t>(*at);
        // A patch may not start before the previous one ends. After a patch at 64 with 2 bytes,
        // one at 65 is refused and one at 66 is accepted.
        if (!raw.patches.empty() && start < raw.patches.back().at + raw.patches.back().bytes.size()) {
            Error(path.Member("at"), "patches go in order and do not overlap");
            return;
        }
        RawPatch patch{start, {}};
        patch.bytes.resize(hex->size() / 2);
        for (std::size_t i = 0; i < hex->size(); i += 2) {
            const int high = HexValue((*hex)[i]);
            const int low = HexValue((*hex)[i + 1]);
            // One bad digit refuses the whole patch; the bytes decoded so far are discarded with
            // it.
            if (high < 0 || low < 0) {
                Error(path.Member("hex"), "not hexadecimal");
                return;
            }
            // For example, "ff" gives 15 * 16 + 15 = 255, stored in a char.
            patch.bytes[i / 2] = static_cast<char>(high * 16 + low);
        }
        raw.patches.push_back(std::move(patch));
    }

    // Megabytes of hexadecimal go through a table rather than three comparisons a digit.
    static int HexValue(char c)
    {
        // The table is filled once, on the first call, as a function-local static. Every byte that
        // is not a hex digit maps to -1.
        static const std::array<std::int8_t, 256> kValues = [] {
            std::array<std::int8_t, 256> values{};
            values.fill(-1);
            for (int digit = 0; digit < 10; ++digit)
                values[static_cast<std::size_t>('0' + digit)] = static_cast<std::int8_t>(digit);
            for (int digit = 0; digit < 6; ++digit) {
                values[static_cast<std::size_t>('a' + digit)] = static_cast<std::int8_t>(10 + digit);
                values[static_cast<std::size_t>('A' + digit)] = static_cast<std::int8_t>(10 + digit);
            }
            return values;
        }();
        // The cast to unsigned char makes bytes above 127 index entries 128 to 255, never a
        // negative position.
        return kValues[static_cast<unsigned char>(c)];
    }

    // Declared first, so it is constructed before root_ and the rest, and it owns the reading
    // position every method moves.
    model::JsonReader json_;
    // The empty root every path is chained from; it lives as long as the reader, so paths built on
    // it stay valid.
    const Path root_;
    const ProfileJsonTerms& terms_;
    std::vector<std::string>& errors_;
    std::size_t errorCount_ = 0;
    bool whole_ = false;
    // Makes sure the macro limit is reported once, however many macros go over it.
    bool tooManyMacros_ = false;
    // One slot per profile, indexed by profile number minus one; an empty slot means the document
    // did not describe that profile.
    std::array<std::optional<NamedProfile>, kJsonProfiles> profiles_;
    model::MacroList macros_;
    std::optional<RawBytes> raw_;
};

// A profile file with nothing assigned: the key maps as the keyboard reads them.
void MakeFresh(ProfileData& data)
{
    // The G key records of each profile are set afterwards with DefaultRecordOf, the same defaults
    // that ReadAssignment starts from.
    ClearProfileData(data);
    CreateDefaultProfileData(data);
    for (int profile = 0; profile < kJsonProfiles; ++profile)
        for (std::size_t r = model::kFirstGRecord; r < model::kFirstGRecord + 2 * model::kGRecordsPerBank; ++r)
            data.Record(profile, r) = DefaultRecordOf(profile, r);
}

void PutProfile(NamedProfile&& named, int profile, bool whole, ProfileData& data)
{
    // A whole document first resets every record and text of the profile, so keys it does not name
    // end up at their defaults.
    if (whole) {
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r) {
            data.Record(profile, r) = DefaultRecordOf(profile, r);
            data.SetText(model::RecordNumber(profile, r), std::nullopt);
        }
    }
    for (NamedRecord& record : named.records) {
        model::KeyRecord& target = data.Record(profile, record.record);
        // The colour mark and reserved field are kept from the record already there, since the
        // assignment says neither; colour marks are set separately below.
        const std::uint32_t colourMark = target.colourKeyFlag;
        const std::uint32_t reserved = target.reserved;
        target = record.fields;
        target.colourKeyFlag = colourMark;
        target.reserved = reserved;
        // Moves the text in. For kinds without text this is nullopt, which is what a non-text
        // record gets in SetText.
        data.SetText(model::RecordNumber(profile, record.record), std::move(record.text));
    }
    // Marks are rewritten only when the document gives a list or is whole; a whole document
    // without a list clears every mark.
    if (named.colourKeyRecords || whole) {
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r)
            data.Record(profile, r).colourKeyFlag = 0;
        for (std::size_t r : named.colourKeyRecords.value_or(std::vector<std::size_t>{}))
            data.Record(profile, r).colourKeyFlag = 1;
    }
}

bool PutMacros(const model::MacroList& named, bool whole, ProfileData& data)
{
    if (whole) {
        // A whole document replaces the macro list outright.
        data.macros = named;
        return true;
    }
    // Otherwise macros are merged by id: a macro with the same id is replaced and a new one is
    // appended. The function returns false as soon as one finds no room.
    for (const model::MacroRecord& macro : named) {
        const auto same = std::find_if(
            data.macros.begin(), data.macros.end(), [&](const model::MacroRecord& m) { return m.id == macro.id; });
        if (same != data.macros.end())
            *same = macro;
        else if (data.macros.size() < model::kMaxMacros)
            data.macros.push_back(macro);
        else
            return false;
    }
    return true;
}

bool SameMacro(const model::MacroRecord& a, const model::MacroRecord& b)
{
    // Only the first actionCount actions are compared, and release is compared by whether it is
    // non-zero, not by its exact value.
    if (a.id != b.id || a.cycles != b.cycles || a.playMode != b.playMode || a.actionCount != b.actionCount
        || model::MacroName(a) != model::MacroName(b))
        return false;
    for (std::size_t i = 0; i < a.actionCount; ++i)
        if (a.actions[i].delay != b.actions[i].delay || a.actions[i].key != b.actions[i].key
            || (a.actions[i].release != 0) != (b.actions[i].release != 0))
            return false;
    return true;
}

// Whether two profile data say the same of everything the readable form says.
bool SameMeaning(const ProfileData& a, const ProfileData& b)
{
    // Compares kind, aux and the colour mark by whether it is non-zero. Values are compared only
    // for kinds without text, and the texts for kinds with text, since a text's place may move
    // without any change in meaning.
    for (int profile = 0; profile < kJsonProfiles; ++profile) {
        for (std::size_t r = 0; r < model::kRecordsPerBlock; ++r) {
            const std::size_t n = model::RecordNumber(profile, r);
            const model::KeyRecord& x = a.records[n];
            const model::KeyRecord& y = b.records[n];
            if (x.kind != y.kind || x.aux != y.aux || (x.colourKeyFlag != 0) != (y.colourKeyFlag != 0)
                || (!HasText(x.kind) && x.value != y.value) || (HasText(x.kind) && a.texts[n] != b.texts[n]))
                return false;
        }
    }
    // Macros must match in count and in order; the same macros in another order count as a
    // different meaning.
    if (a.macros.size() != b.macros.size())
        return false;
    for (std::size_t m = 0; m < a.macros.size(); ++m)
        if (!SameMacro(a.macros[m], b.macros[m]))
            return false;
    return true;
}

// Lays the raw bytes over the file the readable part made.
bool ApplyRaw(const RawBytes& raw, std::string& file, DocumentReader& reader)
{
    // Patches are ascending, so the last one's end is the furthest any patch reaches, and 0 when
    // there are none.
    const std::size_t reach = raw.patches.empty() ? 0 : raw.patches.back().at + raw.patches.back().bytes.size();
    // The length may not go beyond both the encoded file and the patches. For example, with a
    // 1000-byte file and a last patch of 4 bytes at 1200, the reach is 1204 and any length up to
    // 1204 is accepted.
    if (raw.length > std::max(file.size(), reach)) {
        reader.Error("raw.length", "longer than the file the document and its patches make");
        return false;
    }
    // With those numbers, a length of 900 is refused because the patch ends at 1204. Without
    // patches past it, 900 would cut the file.
    if (reach > raw.length) {
        reader.Error("raw.patches", "a patch reaches past raw.length");
        return false;
    }
    // Growing the file fills the new bytes with zeros before the patches are copied over them.
    file.resize(raw.length);
    for (const RawPatch& patch : raw.patches)
        std::copy(patch.bytes.begin(), patch.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(patch.at));
    return true;
}

// Whether a patch lies on a byte that what the document says is read from: the macro count and text
// area size of the file header, the kind, aux, value and colour mark of the three profiles' records, the macros, and
// the texts of those records with their terminators (`data` is the encoded data, its texts' places set). Patches
// elsewhere (reserved fields, the fourth block, other text bytes) leave the meaning as it is, and
// the whole file need not be read again to know it.
bool TouchesMeaning(const RawBytes& raw, const ProfileData& data, std::string_view patched)
{
    // The header places the macros and the text area: as long as it names as many macros and a text
    // area no shorter, the texts lie where they did (checksum, lengths and the rest are checked
    // with the file's other checks).
    const ProfileFileHeader header = ReadFileHeader(std::span<const std::uint8_t, kFileHeaderSize>(
        reinterpret_cast<const std::uint8_t*>(patched.data()), kFileHeaderSize));
    // If the patched header gives another macro count or a smaller text area, the places
    // everything else is checked at no longer hold, so a full decode is asked for.
    if (header.macroCount != data.macros.size() || header.textAreaSize < data.textBytes)
        return true;
    constexpr std::size_t kRecordsStart = kFileHeaderSize + kKeySectionHeaderSize;
    constexpr std::size_t kProfileRecordsEnd
        = kRecordsStart + kJsonProfiles * model::kRecordsPerBlock * kKeyRecordBytes;
    // In each record, the bytes before the reserved field hold the kind, aux, value and colour
    // mark; bytes from reserved onward do not change meaning.
    constexpr std::size_t kMeaningfulRecordBytes = offsetof(model::KeyRecord, reserved);
    // Macro records fill the span from the end of the key area to here, and the text area begins
    // after them.
    const std::size_t textArea = kKeyAreaSize + data.macros.size() * kMacroRecordBytes;
    std::vector<std::pair<std::size_t, std::size_t>> texts;  // [start, end) in the file
    // Every text of the profiles' text-kind records gives a span from its start to its end,
    // encoded terminator included. The spans are sorted so a binary search can find them.
    for (std::size_t n = 0; n < kJsonProfiles * model::kRecordsPerBlock; ++n)
        if (HasText(data.records[n].kind) && data.texts[n])
            texts.emplace_back(
                textArea + data.records[n].value, textArea + data.records[n].value + TextByteLength(*data.texts[n]));
    std::sort(texts.begin(), texts.end());
    for (const RawPatch& patch : raw.patches) {
        const std::size_t start = patch.at;
        const std::size_t end = patch.at + patch.bytes.size();
        // Any byte inside the macro records counts as touching meaning.
        if (start < textArea && end > kKeyAreaSize)
            return true;
        // Only bytes inside the profiles' records are checked, each by its offset within its
        // record. A patch that covers only reserved bytes passes.
        for (std::size_t at = std::max(start, kRecordsStart); at < std::min(end, kProfileRecordsEnd); ++at)
            if ((at - kRecordsStart) % kKeyRecordBytes < kMeaningfulRecordBytes)
                return true;
        // The first text that ends after the patch starts is the only one it can begin inside; a
        // later one it can only reach by covering its start.
        auto text = std::lower_bound(texts.begin(), texts.end(), std::pair{start, std::size_t{0}},
            [](const auto& a, const auto& b) { return a.second <= b.first; });
        for (; text != texts.end() && text->first < end; ++text)
            if (text->second > start)
                return true;
    }
    return false;
}

}  // namespace

ProfileJsonImport ImportProfileJson(
    std::string_view document, std::string_view baseFile, const model::LanguageTexts& english)
{
    // The errors vector in result is the one the reader appends to, so every message, from reading
    // to the raw checks, lands here.
    ProfileJsonImport result;
    const ProfileJsonTerms terms(english);
    DocumentReader reader(document, terms, result.errors);
    reader.Read();
    result.whole = reader.Whole();
    // Nothing is built from a document with errors; Finish still adds the count of errors left
    // out.
    if (!result.errors.empty()) {
        reader.Finish();
        return result;
    }
    auto data = std::make_unique<ProfileData>();
    // The data's lock is held for the rest of the function while it is built, encoded and
    // compared.
    std::lock_guard lock(data->lock);
    // A base file that cannot be decoded is recorded as an error, but the profiles are still put.
    // Encoding is skipped because the error list is no longer empty.
    if (reader.Whole() || baseFile.empty())
        MakeFresh(*data);
    else if (!DecodeProfileFile(baseFile, *data))
        reader.Error("(base file)", "not a profile file that can be read");
    for (int profile = 0; profile < kJsonProfiles; ++profile) {
        std::optional<NamedProfile>& named = reader.Profiles()[static_cast<std::size_t>(profile)];
        // Profiles the document leaves out keep the base file's records, unless the document is
        // whole, in which case they are reset to their defaults.
        if (named || reader.Whole())
            PutProfile(named ? std::move(*named) : NamedProfile{}, profile, reader.Whole(), *data);
    }
    // Merging can go over kMaxMacros only when it is added to a base file's macros; a whole
    // document was already held to the limit by ReadMacro.
    if (!PutMacros(reader.Macros(), reader.Whole(), *data))
        reader.Error("macros", "with the base file's macros, more than 100");
    std::optional<std::string> file;
    if (result.errors.empty()) {
        file = EncodeProfileFile(*data);
        if (!file)
            reader.Error("(document)", "memory was lacking");
    }
    // ApplyRaw reports its own errors and returns false, so the checks below run only on a patched
    // file.
    if (file && reader.Raw() && ApplyRaw(*reader.Raw(), *file, reader)) {
        // The byte check covers every patch. The full decode and comparison run only when a patch
        // lies on bytes the document's meaning is read from.
        if (CheckProfileFileBytes(*file) != ProfileFileProblem::None) {
            reader.Error("raw", "with these bytes the file is no longer a valid profile file");
        } else if (TouchesMeaning(*reader.Raw(), *data, *file)) {
            auto check = std::make_unique<ProfileData>();
            // The patched file is decoded into separate data, so the built data stays as the
            // reference to compare against.
            if (!DecodeProfileFile(*file, *check))
                reader.Error("raw", "with these bytes the file is no longer a valid profile file");
            else if (!SameMeaning(*data, *check))
                reader.Error("raw", "the raw bytes change what the document says; leave them out or undo the change");
        }
    }
    // Errors found after reading, from the base file, the macro merge or the raw checks, also go
    // into the count of errors left out.
    reader.Finish();
    // Bytes are returned only when no error at all was recorded, including those the raw checks
    // added after encoding.
    if (result.errors.empty() && file)
        result.fileBytes = std::move(*file);
    return result;
}

}  // namespace tavrin::profiles
