#include "core/MemoryXmlSource.h"

#include "core/BinaryXml.h"

#include <limits>
#include <new>

namespace qs::core
{
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t)std::numeric_limits<int>::max())
        return {};

    // UTF-16 is checked as the UTF-8 the framework turns it into; UTF-8 is checked past its mark.
    const auto* bytes = static_cast<const char*> (data);
    const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) ||
                                     juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));
    if (utf16)
    {
        const auto text = juce::String::createStringFromData (data, (int)size);
        if (!isXmlTextSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return {};
    }
    else
    {
        const auto skip = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3u : 0u;
        if (!juce::CharPointer_UTF8::isValidString (bytes + skip, (int)(size - skip)) ||
            !isXmlTextSafeToParse (bytes + skip, size - skip))
            return {};
    }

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
