#include "core/BinaryXml.h"

#include "core/BlockWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qs::core
{
namespace
{
constexpr char binaryXmlMagic[] = {'V', 'C', '2', '!'};
} // namespace

bool writeBinaryXml (const juce::XmlElement& element, juce::MemoryBlock& block)
{
    bool written = false;

    try
    {
        {
            BlockWriter writer (block, block.getSize());
            writer.write (binaryXmlMagic, sizeof (binaryXmlMagic));
            writer.writeRepeatedByte (0, 4);
            element.writeTo (writer, juce::XmlElement::TextFormat().singleLine());
            writer.writeByte (0);
            written = !writer.hasFailed();
        }

        const auto textLength = block.getSize() - (binaryXmlHeaderSize + 1);
        if (written && textLength <= (size_t)std::numeric_limits<juce::int32>::max())
        {
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32)textLength);
            block.copyFrom (&length, (int)binaryXmlHeaderSize - 4, sizeof (length));
            return true;
        }
    }
    catch (const std::bad_alloc&)
    {
    }

    block.reset();
    return false;
}

std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size)
{
    if (data == nullptr || size <= binaryXmlHeaderSize || std::memcmp (data, binaryXmlMagic, 4) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto textSize = std::min ((size_t)length, size - binaryXmlHeaderSize);

    try
    {
        return juce::parseXML (juce::String::fromUTF8 (bytes + binaryXmlHeaderSize, (int)textSize));
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace qs::core
