/*
 * Turns a G key press into what the performer should do. It reads the record of that G key in the
 * active profile from the applied ProfileData, under its lock. Key, media, function and macro
 * records become an input plan, program records a split command line, and text records their text.
 * Anything out of range, unassigned or giving nothing leaves Kind::Nothing.
 */
#include "profiles/g_key_action.h"

#include <mutex>

#include "model/command_line.h"
#include "model/text_encoding.h"

namespace tavrin::profiles {

GKeyAction GKeyActionFor(ProfileData& applied, int activeProfile, device::GKeyPress press)
{
    GKeyAction action;
    // Profile 3, the default mode, fails this check, as do a bad G index or bank, so they return
    // Nothing.
    if (activeProfile < 0 || activeProfile > 2 || press.gIndex < 0
        || press.gIndex >= static_cast<int>(model::kGRecordsPerBank) || press.bank < 0 || press.bank > 1)
        return action;
    std::lock_guard lock(applied.lock);
    const std::size_t number = model::RecordNumber(activeProfile, model::GRecord(press.gIndex, press.bank));
    const model::KeyRecord& record = applied.records[number];
    switch (record.kind) {
    case model::KIND_KEY:
    case model::KIND_MEDIA:
    case model::KIND_FUNCTION:
    case model::KIND_MACRO:
        action.input = model::PlanKeyRecord(record, applied.macros);
        action.isMacro = record.kind == model::KIND_MACRO;
        // A plan without steps stays Nothing, so the performer never queues it.
        if (!action.input.steps.empty())
            action.kind = GKeyAction::Kind::Input;
        break;
    case model::KIND_PROGRAM:
        if (applied.texts[number])
            if (auto words = model::SplitCommandLine(model::Utf8FromUtf16(*applied.texts[number]))) {
                action.command = std::move(*words);
                action.kind = GKeyAction::Kind::Launch;
            }
        break;
    case model::KIND_TEXT:
        if (applied.texts[number] && !applied.texts[number]->empty()) {
            action.text = *applied.texts[number];
            action.kind = GKeyAction::Kind::Type;
        }
        break;
    case model::KIND_STOP_MACRO:
        action.kind = GKeyAction::Kind::StopMacro;
        break;
    default:
        break;
    }
    return action;
}

}  // namespace tavrin::profiles
