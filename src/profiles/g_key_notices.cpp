/*
 * Builds the user's notices about G keys from language texts. Flags make the missing-device notice
 * and the kept-by-program notice each appear at most once per GKeyNotices. Both methods share
 * noDeviceTold_, so whichever one tells of the missing device first keeps the other from repeating
 * it.
 */
#include "profiles/g_key_notices.h"

#include <vector>

#include "model/key_button_tips.h"

namespace tavrin::profiles {
namespace {

std::string Numbered(model::LanguageTexts& texts, const char* key, std::size_t number)
{
    const std::string format = texts.Text(key);
    // When FormatNumber gives nothing, the format text is shown as it is rather than no line.
    return model::FormatNumber(format, static_cast<unsigned>(number)).value_or(format);
}

}  // namespace

std::optional<std::string> GKeyNotices::OfTrouble(const GKeyTrouble& trouble, model::LanguageTexts& texts)
{
    const std::string name = model::GTipName(trouble.press.gIndex) + ": ";
    std::vector<std::string> lines;
    // A refusal with no device made means the device is missing: that is told once, not for every
    // press.
    if (trouble.refused) {
        if (deviceMade_)
            lines.push_back(name + texts.Text("IDS_GKEY_REFUSED"));
        else if (!noDeviceTold_) {
            noDeviceTold_ = true;
            lines.push_back(texts.Text(kGKeyNoDeviceText));
        }
    }
    if (trouble.notStarted)
        lines.push_back(name + texts.Text("IDS_GKEY_NOT_STARTED") + " \"" + trouble.program + "\"");
    // Without the device nothing was typed or sent: that was told above.
    if (trouble.untyped && (deviceMade_ || !trouble.refused))
        lines.push_back(name + Numbered(texts, "IDS_GKEY_UNTYPED", trouble.untyped));
    if (trouble.skipped)
        lines.push_back(name + Numbered(texts, "IDS_GKEY_SKIPPED", trouble.skipped));
    if (lines.empty())
        return std::nullopt;
    // Joins the lines with '\n', one per thing that went wrong.
    std::string text = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i)
        text.append("\n").append(lines[i]);
    return text;
}

std::optional<std::string> GKeyNotices::AfterApply(std::size_t assigned, model::LanguageTexts& texts)
{
    // keptTold_ is set only when something is told, so an Apply with no G keys assigned does not
    // use up the notice.
    if (assigned == 0 || keptTold_)
        return std::nullopt;
    keptTold_ = true;
    std::string text = texts.Text(kGKeyKeptText);
    if (!deviceMade_ && !noDeviceTold_) {
        noDeviceTold_ = true;
        text.append("\n").append(texts.Text(kGKeyNoDeviceText));
    }
    return text;
}

}  // namespace tavrin::profiles
