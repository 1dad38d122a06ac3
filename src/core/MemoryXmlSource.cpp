#include "core/MemoryXmlSource.h"

#include "core/BinaryXml.h"

#include <limits>
#include <new>

namespace qs::core
{
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t)std::numeric_limits<int>::max() ||
        !isXmlTextSafeToParse (data, size))
        return {};

    // UTF-16 is converted by the framework; UTF-8 is parsed in place, and a broken sequence would
    // let the parser run past the end of the text.
    const auto* text = static_cast<const char*> (data);
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (text) ||
                                     juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (text));
    if (!utf16 && !juce::CharPointer_UTF8::isValidString (text, (int)size))
        return {};

    try
    {
        juce::XmlDocument document{juce::String()};
        document.setInputSource (new detail::MemoryXmlSource (data, size));
        return document.getDocumentElement();
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace qs::core
