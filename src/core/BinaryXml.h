#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qs::core
{
// The binary XML framing: "VC2!", the text length as a little-endian 32-bit value, the element as
// single-line UTF-8 XML text, and a zero byte. The framework's getXmlFromBinary reads it.
constexpr size_t binaryXmlHeaderSize = 8;

// Deepest element nesting a reader accepts; the framework's parser recurses once per level, so
// deeper text would overflow the stack.
constexpr int maximumXmlNesting = 512;

// Whether UTF-8 XML text is safe for the framework's parser, whose error paths can loop forever,
// recurse without bound (entities, nesting) or overrun the text: it must be well-formed XML of
// the plain kind every framing holds (prolog of declarations and comments, one element of ASCII
// names, quoted attributes, text, the five named entities, numeric characters, comments and CDATA,
// matching end tags, no document type), nested no deeper than maxDepth.
bool isXmlTextSafeToParse (const void* text, size_t size, int maxDepth = maximumXmlNesting);

// Replaces the block's content by the element's framing. Returns false, leaving the block empty,
// when memory runs out or the text is longer than the framing can announce.
bool writeBinaryXml (const juce::XmlElement& element, juce::MemoryBlock& block);

// Reads a framing as the framework does: at least 9 bytes, "VC2!", a length that is positive as a
// signed 32-bit value; parses the first min(length, size - 8) text bytes. None on any fault,
// and for text that is not valid UTF-8 or not safe to parse (isXmlTextSafeToParse); fault, when
// given, then receives the reason ("its XML is cut short: ...").
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t size,
                                                 juce::String* fault = nullptr);
} // namespace qs::core
