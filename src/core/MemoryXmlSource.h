#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qs::core
{
namespace detail
{
// An input source over its own copy of some bytes, for the framework's XML parser. It opens no
// related files and reports the byte count as its hash.
class MemoryXmlSource : public juce::InputSource
{
public:
    MemoryXmlSource (const void* data, size_t size) : bytes (data, size) {}

    juce::InputStream* createInputStream() override { return new juce::MemoryInputStream (bytes, false); }
    juce::InputStream* createInputStreamFor (const juce::String&) override { return nullptr; }
    juce::int64 hashCode() const override { return (juce::int64)bytes.getSize(); }

private:
    juce::MemoryBlock bytes;
};
} // namespace detail

// Why XML text bytes, as parseXmlBytes takes them, may not be given to the framework's parser, in
// words for a message ("its XML is not valid UTF-8", "its XML is nested deeper than 512 levels").
juce::Result checkXmlTextBytes (const void* data, size_t size);

// Parses XML text bytes (UTF-8, with or without its byte-order mark, or UTF-16 of either byte
// order behind its mark). None when the bytes hold no element, are broken UTF-8, are not safe
// to parse (core/BinaryXml.h) or memory runs out.
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t size);
} // namespace qs::core
