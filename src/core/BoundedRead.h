#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qs::core
{
// Deepest array and object nesting a JSON reader accepts; the framework's parser recurses once
// per level, so deeper text would overflow the stack.
constexpr int maximumJsonNesting = 512;

// Whether JSON text nests no deeper than maxDepth, counted without recursion (brackets inside
// strings do not count); false too for a '-' outside a string that no digit follows, which the
// framework's parser would read a bracket or quote past.
bool isJsonNestingWithin (const void* text, size_t size, int maxDepth = maximumJsonNesting);

// Parses JSON text once its nesting is known to be within maximumJsonNesting. Fails, leaving the
// result void, with the reason: nested too deeply, a stray '-', or the parser's own message.
juce::Result parseJsonText (const juce::String& text, juce::var& result);

// Whether the file can be read as a file: it exists and is a regular file once its links are
// followed. Fails with the reason alone: it does not exist, it is a folder, a device, a pipe. A
// device or a pipe is refused before anything opens it, since its read may never end.
juce::Result checkRegularFile (const juce::File& file);

// Most bytes keepUnreadableFile copies; a larger file is moved aside but not copied.
constexpr juce::int64 largestKeptCopy = 64 * 1024 * 1024;

// Reads a whole file of at most maximumBytes. Fails with the reason alone (no file name): it does
// not exist, it is a folder, a device or a pipe, it is larger, it cannot be read or was read short,
// memory ran out.
juce::Result readFileWithin (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

// A JSON file of at most maximumBytes, decoded as the framework decodes text files and parsed
// with parseJsonText; the failure gives the reason alone.
juce::Result readJsonFile (const juce::File& file, juce::int64 maximumBytes, juce::var& result);

// An XML file of at most maximumBytes, parsed with parseXmlBytes (core/MemoryXmlSource.h); none
// when it cannot be read or is not safe to parse.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::int64 maximumBytes);

// Keeps the bytes of a file that could not be used beside it, as "<name>.bad" (or the next free
// "<name> (2).bad"...), unless such a copy already holds the same bytes. moveIt: the file itself is
// moved there, so that nothing reads it again. Returns the kept file, or no file when there was
// nothing to keep (an empty or unreadable file, anything but a regular file, a copy of more than
// largestKeptCopy bytes) or it could not be written.
juce::File keepUnreadableFile (const juce::File& file, bool moveIt = false);
} // namespace qs::core
