// What the user is told about the G keys, which the program performs itself: a press that went
// wrong, that the G keys cannot press keys without the virtual input device (once), and, once per
// run, that G-key assignments just applied are kept by the program and not by the keyboard.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "model/language_texts.h"
#include "profiles/g_key_performer.h"

namespace tavrin::profiles {

inline constexpr const char* kGKeyKeptText = "IDS_GKEY_APPLIED_NOTICE";
inline constexpr const char* kGKeyNoDeviceText = "IDS_GKEY_NO_DEVICE";
inline constexpr const char* kGKeyNoteText = "IDS_GKEY_BY_PROGRAM_NOTE";
inline constexpr const char* kGKeyTipText = "IDS_GKEY_BY_PROGRAM_TIP";

class GKeyNotices {
public:
    // `deviceMade`: whether the virtual input device exists.
    explicit GKeyNotices(bool deviceMade)
        : deviceMade_(deviceMade)
    {
    }

    // The notice for a press that went wrong, one line per thing; nothing when there is nothing
    // new to tell (a missing device is told once).
    std::optional<std::string> OfTrouble(const GKeyTrouble& trouble, model::LanguageTexts& texts);
    // After an Apply or a restore that the keyboard took, with `assigned` G keys assigned in the
    // three profiles: the notice that the program keeps them, the first time only.
    std::optional<std::string> AfterApply(std::size_t assigned, model::LanguageTexts& texts);

private:
    bool deviceMade_;
    bool noDeviceTold_ = false;
    bool keptTold_ = false;
};

}  // namespace tavrin::profiles
