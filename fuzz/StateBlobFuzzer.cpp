// Feeds arbitrary bytes to the host-state reader. Whatever it accepts must survive writing it
// again as an envelope and reading that back with the same root and attributes (adjacent text
// children may merge, so the children are not compared).
#include "core/BinaryXml.h"
#include "state/StateEnvelope.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state blob round trip: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto element = qs::core::readStateBlob (data, (juce::int64)size);
    if (element == nullptr)
        return 0;

    juce::MemoryBlock block;
    if (!qs::core::writeBinaryXml (*element, block) || !qs::core::compressStateBlob (block))
        fail ("an accepted element could not be written");

    const auto again = qs::core::readStateBlob (block.getData(), (juce::int64)block.getSize());
    if (again == nullptr)
        fail ("a written element could not be read back");
    if (again->getTagName() != element->getTagName() ||
        again->getNumAttributes() != element->getNumAttributes())
        fail ("the element read back differs");
    for (int i = 0; i < element->getNumAttributes(); ++i)
        if (again->getAttributeValue (i) != element->getAttributeValue (i))
            fail ("an attribute read back differs");
    return 0;
}
