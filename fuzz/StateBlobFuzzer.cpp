// Feeds arbitrary bytes to the host-state reader. Whatever it accepts must survive writing it
// again as an envelope and reading that back.
#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto element = qs::core::readStateBlob (data, (juce::int64)size);
    if (element == nullptr)
        return 0;

    juce::MemoryBlock block;
    if (!qs::core::writeBinaryXml (*element, block) || !qs::core::compressStateBlob (block))
        std::abort();

    const auto again = qs::core::readStateBlob (block.getData(), (juce::int64)block.getSize());
    if (again == nullptr || !again->isEquivalentTo (element.get(), false))
        std::abort();
    return 0;
}
