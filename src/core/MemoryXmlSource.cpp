/*
 * Turns XML bytes in memory into an element tree, refusing unsuitable bytes before the parser sees
 * them. parseXmlBytes runs checkXmlTextBytes first, then parses the original bytes rather than the
 * converted text. It answers every failure with null; the reason comes only from
 * checkXmlTextBytes.
 */
#include "core/MemoryXmlSource.h"

#include "core/BinaryXml.h"

#include <limits>
#include <new>
#include <string_view>

namespace qs::core
{
juce::Result checkXmlTextBytes (const void* data, size_t size)
{
    // UTF-16 is checked as the UTF-8 the framework turns it into; UTF-8 is checked past its mark.
    if (size > (size_t)std::numeric_limits<int>::max())
        return juce::Result::fail ("its XML is too large to read");
    const auto* bytes = static_cast<const char*> (data);
    // Lives until the function returns because text may point into it.
    juce::String converted;
    const char* text = bytes;
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) ||
                      juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        converted = juce::String::createStringFromData (data, (int)size);
        text = converted.toRawUTF8();
        size = converted.getNumBytesAsUTF8();
    }
    else
    {
        // The size test keeps the three-byte mark from being read past a shorter buffer. Ten bytes
        // with a mark are checked as seven.
        const auto skip = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3u : 0u;
        text += skip;
        size -= skip;
        if (!juce::CharPointer_UTF8::isValidString (text, (int)size))
            return juce::Result::fail ("its XML is not valid UTF-8");
    }
    if (isXmlTextSafeToParse (text, size))
        return juce::Result::ok();
    // Checked again without the depth limit only to tell the reasons apart.
    if (isXmlTextSafeToParse (text, size, std::numeric_limits<int>::max()))
        return juce::Result::fail ("its XML is nested deeper than " + juce::String (maximumXmlNesting) +
                                   " levels");
    // The refusal is already decided here; the search only picks the message.
    const std::string_view view (text, size);
    if (view.find ("<!DOCTYPE") != std::string_view::npos || view.find ("<!ENTITY") != std::string_view::npos)
        return juce::Result::fail ("its XML declares a document type or entities, which are not read");
    return juce::Result::fail ("its XML is not well-formed");
}

std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size)
{
    // Null is ruled out first because checkXmlTextBytes reads the bytes without testing for it.
    if (data == nullptr || size == 0 || size > (size_t)std::numeric_limits<int>::max() ||
        checkXmlTextBytes (data, size).failed())
        return {};

    try
    {
        juce::XmlDocument document{juce::String()};
        // The document takes ownership of the source and deletes it.
        document.setInputSource (new detail::MemoryXmlSource (data, size));
        return document.getDocumentElement();
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace qs::core
