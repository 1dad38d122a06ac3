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

// Most bytes OpenedFile::open reads of a file that has no size but reads data (as those in /proc).
constexpr juce::int64 largestUnsizedFile = 16 * 1024 * 1024;

// A regular file opened once: the check is made on what was opened, and every read goes through
// it, so nothing put at the path meanwhile is read. Streams made from it keep positions of their
// own; the file stays open while any of them lives.
class OpenedFile : public std::enable_shared_from_this<OpenedFile>
{
public:
    // Opens the file without waiting for a writer and refuses anything but a regular file. Fails
    // with the reason alone, in the system's words: "it does not exist", "it is a folder", "it is
    // a pipe, not a file", "its links go round in a loop", "the name is too long". A file with no
    // size that reads data is read into memory up to longestUnsized bytes; more fails.
    static juce::Result open (const juce::File& file, std::shared_ptr<OpenedFile>& opened,
                              juce::int64 longestUnsized = largestUnsizedFile);
    ~OpenedFile();

    juce::int64 getSize() const { return size; }
    // Reads at most `bytes` from `position`: the count read, 0 at the end, -1 on failure.
    int readAt (juce::int64 position, void* data, int bytes);
    // Whether the path still names this file (nothing was put there since it was opened).
    bool isAt (const juce::File& file) const;
    // A stream over the file from its start; an audio reader may own it.
    std::unique_ptr<juce::InputStream> createStream();

    struct Source;

private:
    OpenedFile() = default;
    std::unique_ptr<Source> source;
    juce::MemoryBlock held; // a file without a size, read whole
    juce::int64 size = 0;
};

// Whether the file can be read as a file: it exists and is a regular file once its links are
// followed. Fails with the reason alone, as OpenedFile::open. A device or a pipe is never waited
// for, since its read may never end.
juce::Result checkRegularFile (const juce::File& file);

// Most bytes keepUnreadableFile copies; a larger file is moved aside but not copied.
constexpr juce::int64 largestKeptCopy = 64 * 1024 * 1024;

// Reads a whole file of at most maximumBytes. Fails with the reason alone (no file name): it does
// not exist, it is a folder, a device or a pipe, it is larger, it cannot be read or was read short,
// memory ran out.
juce::Result readFileWithin (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);
// The same through a file already opened.
juce::Result readFileWithin (OpenedFile& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes);

// A JSON file of at most maximumBytes, decoded as the framework decodes text files and parsed
// with parseJsonText; the failure gives the reason alone.
juce::Result readJsonFile (const juce::File& file, juce::int64 maximumBytes, juce::var& result);

// An XML file of at most maximumBytes, parsed with parseXmlBytes (core/MemoryXmlSource.h); none
// when it cannot be read or is not safe to parse.
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::int64 maximumBytes);

// Keeps the bytes of a file that could not be used beside it, as "<name>.bad" (or the next free
// "<name> (2).bad"...), unless such a copy already holds the same bytes. The bytes are those read
// through the one open of the file, written into a file made new: the name is never opened again,
// and nothing at a kept name (a link included) is followed or written over. moveIt: the file is
// then removed, or moved there when too large to copy, so that nothing reads it again; either
// only while the name still names the file that was read. Returns the kept file, or no file when
// there was nothing to keep (an empty or unreadable file, anything but a regular file, a copy of
// more than largestKeptCopy bytes) or it could not be written.
juce::File keepUnreadableFile (const juce::File& file, bool moveIt = false);
} // namespace qs::core
