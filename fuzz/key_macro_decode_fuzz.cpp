// What the keyboard sends back as its macro block and key maps is untrusted: any bytes must decode
// without reading outside them, and a decoded macro list must encode again within its own size
// (or be refused when it cannot fit a block).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/key_assignment.h"
#include "model/macro_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavrin::model;
    // Two lists kept from run to run: a hundred records are 1.6 MB, and fresh memory for each run
    // would cost most of it.
    static MacroList macros, decodedAgain;
    DecodeMacroBlockInto({data, size}, u"Macro", macros);
    if (macros.size() > kMaxMacros)
        std::abort();
    // Records may share their bytes, so a small block can decode to a list too large to encode
    // again: the encoder must refuse it rather than wrap its 16-bit offsets.
    const MacroBlockSizes sizes = ComputeMacroBlockSizes(macros);
    const auto again = EncodeMacroBlock(macros, true, sizes.withNames);
    if (sizes.withNames > kMaxMacroBlockSize) {
        if (!again.empty())
            std::abort();
    } else {
        DecodeMacroBlockInto(again, u"Macro", decodedAgain);
        if (decodedAgain.size() != macros.size())
            std::abort();
    }

    KeyBlockBytes block{};
    std::copy_n(data, std::min(size, block.size()), block.begin());
    std::array<KeyRecord, kRecordsPerBlock> records{};
    DecodeKeyBlock(block, records, BuiltInDefaultKeyBlock());
    EncodeKeyBlock(KeyBlockRecords(records), macros, BuiltInDefaultKeyBlock());
    return 0;
}
