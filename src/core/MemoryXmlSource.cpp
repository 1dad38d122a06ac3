#include "core/MemoryXmlSource.h"

#include "core/BinaryXml.h"

#include <new>

namespace qs::core
{
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || !isXmlNestingWithin (data, size))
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
