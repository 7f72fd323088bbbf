// The user's colour layout files and tavrinctl's KEY=RRGGBB lines come from disk and from users:
// any text must parse without a crash, every colour read must be a colour, a layout written into
// any text must read back as written, and the one-pass write must leave what one write after
// another leaves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/lighting_options.h"
#include "lighting/user_colour_file.h"
#include "platform/private_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrin;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto lines = cli::ParseKeyColourLines(text, error))
        for (const cli::KeyColourLine& line : *lines)
            if (line.colour > 0xFFFFFF || !lighting::PaintableLedOf(line.controlId))
                std::abort();
    if (const auto entry = lighting::ParseKeyEntry(text, 7); entry && entry->colour > 0xFFFFFF)
        std::abort();

    for (const lighting::KeyEntry& entry : lighting::LayoutEntriesIn(text, 3))
        if (entry.colour > 0xFFFFFF)
            std::abort();
    lighting::LayoutColoursIn(text, 3);

    const std::array written{lighting::KeyEntry{42, 0x123456, true}, lighting::KeyEntry{7, 0xABCDEF, false},
        lighting::KeyEntry{42, 0x654321, false}};
    const std::string changed = lighting::WithLayoutValues(text, 5, {{"jcolor", "1,2,3"}}, written);
    if (lighting::KeyEntryIn(changed, 5, 42) != written[2] || lighting::KeyEntryIn(changed, 5, 7) != written[1]
        || lighting::LayoutColoursIn(changed, 5).base != lighting::RgbColour(1, 2, 3))
        std::abort();

    std::string oneAfterAnother = platform::SetProfileValue(text, "Mode5", "jcolor", "1,2,3");
    for (const lighting::KeyEntry& entry : written)
        oneAfterAnother = platform::SetProfileValue(oneAfterAnother, "Mode5", std::to_string(entry.led),
            lighting::FormatColour(entry.colour) + (entry.mark ? ",1" : ",0"));
    if (oneAfterAnother != changed)
        std::abort();
    return 0;
}
