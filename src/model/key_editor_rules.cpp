/*
 * Plain, stateless functions behind the key editor: EditedRecordOfButton turns a clicked button
 * into a record number, OpenEditorOn derives the page and preset choices from that record,
 * CaptureOf filters key events while the single-key page listens, AssignmentOf turns the applied
 * choices into what is stored, and the two placement functions position the editor window.
 * EditorChoices::openedKind must carry the EditorOpening::kind the editor opened with, because
 * AssignmentOf compares the two to decide whether a pageless record is left untouched.
 */
#include "model/key_editor_rules.h"

#include <algorithm>

#include "model/assignable_functions.h"
#include "model/macro_panel.h"

namespace tavrin::model {
namespace {

// CaptureOf takes this key on a release or auto-repeat event too, where every other key apart from
// the Windows and menu keys is ignored; the key table lists 0x137 among its release-only keys.
constexpr KeyCode kPrintScreen = 0x137;
// The Windows keys and the menu key: taken whatever the page's choice, so that the desktop never
// opens its menus for them while the editor waits for a key.
constexpr KeyCode kLeftWindows = 0x15B;
constexpr KeyCode kRightWindows = 0x15C;
constexpr KeyCode kMenuKey = 0x15D;

// Whether a page of the editor produces the kind (the default function is Clear's).
bool HasEditorPage(std::uint16_t kind)
{
    switch (kind) {
    case KIND_DEFAULT:
    case KIND_KEY:
    case KIND_MACRO:
    case KIND_MEDIA:
    case KIND_FUNCTION:
        return true;
    default:
        return false;
    }
}

}  // namespace

// G buttons are tried first, and any bank other than 1 counts as bank 0: G index 2 with bank 1
// gives GRecord(2, 1) = 256 + 9 + 2 = 267, while key code 0x11D gives record (0x11D - 0x80) & 0xFF
// = 0x9D.
std::optional<std::size_t> EditedRecordOfButton(int controlId, int bank)
{
    if (const std::optional<int> g = GIndexOfButton(controlId))
        return GRecord(*g, bank == 1 ? 1 : 0);
    if (const std::optional<KeyCode> code = KeyCodeOfButton(controlId))
        return IndexFromCode(*code);
    return std::nullopt;  // Fn and the other buttons edit nothing
}

EditorOpening OpenEditorOn(const KeyRecord& record, bool macroOnly)
{
    EditorOpening opening;
    // Macro-only mode forces the macro page whatever the record holds; the presets below still
    // look at the record's own kind.
    opening.kind = macroOnly ? static_cast<std::uint16_t>(KIND_MACRO) : record.kind;
    switch (opening.kind) {
    case KIND_MACRO:
        opening.shown = EditorPage::Macro;
        break;
    case KIND_MEDIA:
        opening.shown = EditorPage::Media;
        break;
    case KIND_FUNCTION:
        opening.shown = EditorPage::FunctionKey;
        break;
    default:
        opening.shown = EditorPage::SingleKey;
        break;
    }
    const std::uint32_t value = record.value;
    if (record.kind == KIND_KEY && !macroOnly) {
        // A value above 0xFFFF cannot be a key code, so it is neither a mouse entry nor a captured
        // key and the page opens with nothing captured.
        if (const std::optional<int> mouse = MouseIndexOfCode(static_cast<KeyCode>(value)); mouse && value <= 0xFFFF) {
            opening.mouseChosen = true;
            opening.mouseEntry = *mouse;
        } else {
            opening.capturedKey = value <= 0xFFFF ? static_cast<KeyCode>(value) : kNoKey;
        }
    }
    if (record.kind == KIND_MEDIA && value < kMediaFunctionCount)
        opening.mediaEntry = static_cast<int>(value);
    if (record.kind == KIND_FUNCTION && value < kFunctionKeyCount)
        opening.functionEntry = static_cast<int>(value);
    if (record.kind == KIND_MACRO)
        opening.macroId = static_cast<std::uint16_t>(value);
    return opening;
}

Capture CaptureOf(KeyCode code, bool release, bool autoRepeat, bool keyboardChosen)
{
    // Order matters: excluded keys pass through even before the Windows and menu keys are checked,
    // and those three are taken on any event, even when keyboardChosen is false.
    if (code == kNoKey || IsExcludedFromRecording(code))
        return Capture::PassThrough;
    if (code == kLeftWindows || code == kRightWindows || code == kMenuKey)
        return Capture::Take;
    const bool freshPress = !release && !autoRepeat;
    // Every other key needs keyboardChosen and a fresh press, except that Print Screen also counts
    // on a release or repeat.
    if (!keyboardChosen || (!freshPress && code != kPrintScreen))
        return Capture::Ignore;
    return Capture::Take;
}

std::optional<Assignment> AssignmentOf(std::size_t record, const EditorChoices& choices)
{
    // The record is left alone only when its kind has no page and the choices still carry that
    // same kind; a pageless kind that differs from the opened one falls to the default branch and
    // is stored with value 0.
    if (!HasEditorPage(choices.kind) && choices.kind == choices.openedKind)
        return std::nullopt;
    Assignment assignment;
    assignment.kind = choices.kind;
    // A G record gets its G code in aux, e.g. record 267: g = 11, 11 % 9 = 2, 11 / 9 = 1, so
    // GCode(2, 1) = 0x1303; a macro assignment below then replaces aux with the cycle count.
    if (IsGKeyRecord(record)) {
        const std::size_t g = record - kFirstGRecord;
        assignment.aux = GCode(static_cast<int>(g % kGRecordsPerBank), static_cast<int>(g / kGRecordsPerBank));
    }
    switch (choices.kind) {
    case KIND_KEY:
        if (choices.mouseChosen) {
            const std::optional<MouseFunctionEntry> mouse = MouseFunction(choices.mouseEntry);
            if (mouse)
                assignment.value = mouse->code;
            else
                assignment.kind = KIND_DEFAULT;
        } else if (choices.capturedKey == kNoKey || IndexFromCode(choices.capturedKey) == record) {
            assignment.kind = KIND_DEFAULT;  // nothing captured, or the key mapped onto itself
        } else {
            assignment.value = choices.capturedKey;
        }
        break;
    case KIND_MACRO:
        if (choices.haveMacros && choices.macroId != 0) {
            assignment.value = choices.macroId;
            assignment.aux = choices.cycles;
        } else {
            assignment.kind = KIND_DEFAULT;
        }
        break;
    case KIND_MEDIA:
        assignment.value = static_cast<std::uint32_t>(choices.mediaEntry);
        break;
    case KIND_FUNCTION:
        assignment.value = static_cast<std::uint32_t>(choices.functionEntry);
        break;
    default:
        break;  // the default function; a kind without a page that was not the record's keeps it with value 0
    }
    return assignment;
}

// The sides are chosen independently, except that when neither below nor above fits, the editor
// goes below and to the right even if the left side had been picked. Example: a button at x 100
// with width 40 and an editor 200 wide on a screen from 0 to 1920 gives x = 140.
ScreenPoint PlaceBeside(const ScreenRect& button, int width, int height, const ScreenRect& screen)
{
    const bool fitsRight = button.Right() + width <= screen.Right();
    const bool fitsLeft = button.x - width >= screen.x;
    const bool fitsBelow = button.Bottom() + height <= screen.Bottom();
    const bool fitsAbove = button.y - height >= screen.y;
    ScreenPoint place;
    place.x = fitsRight || !fitsLeft ? button.Right() : button.x - width;
    if (fitsBelow) {
        place.y = button.Bottom();
    } else if (fitsAbove) {
        place.y = button.y - height;
    } else {
        place.y = button.Bottom();
        place.x = button.Right();
    }
    return place;
}

ScreenPoint PlaceBesideWithin(const ScreenRect& button, int width, int height, const ScreenRect& area)
{
    ScreenPoint place;
    if (button.Right() + width <= area.Right())
        place.x = button.Right();
    else if (button.x - width >= area.x)
        place.x = button.x - width;
    else
        place.x = std::max(area.x, area.Right() - width);
    // Clamped from both ends, with the area's top winning: with area y 0 and height 600, button y
    // 500 and editor height 300, min(500, 300) = 300; an editor taller than the area gets a
    // negative limit and is pinned at area.y.
    place.y = std::max(area.y, std::min(button.y, area.Bottom() - height));
    return place;
}

}  // namespace tavrin::model
