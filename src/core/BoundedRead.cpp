/*
 * Reads files into memory under a size limit and hands JSON and XML on to be parsed only after
 * checks. OpenedFile opens a path once; whole-file reads, streams and the copy made by
 * keepUnreadableFile then go through that one open, so they concern the same file even if the path
 * changes. JSON text passes scanJson before the framework's recursive parser sees it. Failures
 * come back as a reason without a file name, or as an empty pointer or file, and running out of
 * memory while reading is turned into such a failure.
 */
#include "core/BoundedRead.h"

#include "core/MemoryXmlSource.h"
#include "platform/FileKinds.h"

#include <cstring>
#include <new>
#include <string>

namespace qs::core
{
namespace
{
// Two kinds of refusal are kept apart so that parseJsonText can give each its own reason.
enum class JsonScan
{
    within,
    tooDeep,
    strayMinus
};

// The framework's parser takes whatever character follows a '-' (after white space) as the
// number's first digit, a bracket or quote included; only a digit there keeps its reading and this
// count in step, so anything else is refused (it is never valid JSON).
JsonScan scanJson (const void* text, size_t size, int maxDepth)
{
    const auto* p = static_cast<const char*> (text);
    const auto* end = p + size;
    int depth = 0;
    char quote = 0; // the framework's parser takes strings in single quotes too
    for (; p < end; ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            // Skipping the escaped character keeps an escaped quote from ending the string;
            // otherwise brackets later in the string would be counted.
            if (c == '\\' && p + 1 < end)
                ++p; // whatever follows is escaped
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            // With a maxDepth of 512 the 512th open bracket passes and the 513th is refused.
            if (++depth > maxDepth)
                return JsonScan::tooDeep;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == '-')
        {
            // Only looks ahead: p stays on the '-', and the loop goes on from there. "- 5" and
            // "1e-5" pass, while "-[" and a '-' at the very end are refused.
            auto next = p + 1;
            while (next < end && (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r'))
                ++next;
            if (next == end || *next < '0' || *next > '9')
                return JsonScan::strayMinus;
        }
    }
    // Unclosed strings and brackets also end up here, since only depth and '-' are judged; other
    // syntax errors are left to the parser.
    return JsonScan::within;
}
} // namespace

bool isJsonNestingWithin (const void* text, size_t size, int maxDepth)
{
    return scanJson (text, size, maxDepth) == JsonScan::within;
}

juce::Result parseJsonText (const juce::String& text, juce::var& result)
{
    result = juce::var();
    // Has to come before the parse, because the parser would already have recursed by the time it
    // could report deep nesting.
    const auto scan = scanJson (text.toRawUTF8(), text.getNumBytesAsUTF8(), maximumJsonNesting);
    if (scan == JsonScan::tooDeep)
        return juce::Result::fail ("it is nested deeper than " + juce::String (maximumJsonNesting) +
                                   " levels");
    if (scan == JsonScan::strayMinus)
        return juce::Result::fail ("it has a '-' that does not start a number");
    try
    {
        return juce::JSON::parse (text, result);
    }
    catch (const std::bad_alloc&)
    {
        // The parser may have filled in part of the result before memory ran out.
        result = juce::var();
        return juce::Result::fail ("there is not enough memory to read it");
    }
}

// Defined here so that the header need not know the platform type.
struct OpenedFile::Source
{
    explicit Source (const std::string& path) : file (path) {}
    platform::FileToRead file;
};

namespace
{
// A stream of its own over an opened file.
class OpenedFileStream : public juce::InputStream
{
public:
    // Sharing ownership keeps the file open for as long as the stream lives, even after the caller
    // drops its own pointer.
    explicit OpenedFileStream (std::shared_ptr<OpenedFile> f) : file (std::move (f)) {}

    juce::int64 getTotalLength() override { return file->getSize(); }
    bool isExhausted() override { return position >= file->getSize(); }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        // A negative position becomes 0. One past the end is kept as it is, and isExhausted then
        // returns true.
        position = juce::jmax<juce::int64> (0, newPosition);
        return true;
    }
    int read (void* destination, int maxBytes) override
    {
        const auto got = file->readAt (position, destination, maxBytes);
        // The end (0) and a failure (-1) look the same to the stream's reader: no bytes, and the
        // position stays put.
        if (got <= 0)
            return 0;
        position += got;
        return got;
    }

private:
    std::shared_ptr<OpenedFile> file;
    juce::int64 position = 0;
};
} // namespace

juce::Result OpenedFile::open (const juce::File& file, std::shared_ptr<OpenedFile>& opened,
                               juce::int64 longestUnsized)
{
    // Emptied first and set only at the very end, so a failed open never leaves the caller an
    // older or half-made file.
    opened.reset();
    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<OpenedFile> made (new OpenedFile());
    made->source = std::make_unique<Source> (file.getFullPathName().toStdString());
    auto& source = made->source->file;
    if (!source.isOpen())
        return juce::Result::fail (juce::String (source.failure()));
    made->size = source.size();
    if (made->size == 0)
    {
        // A size of 0 need not mean empty: files in /proc read data all the same.
        try
        {
            // The stream trims the block to the written length when it is destroyed, so
            // held.getSize() is taken only after this scope has closed.
            juce::MemoryOutputStream out (made->held, false);
            char chunk[65536];
            for (;;)
            {
                const auto got =
                    source.readAt (static_cast<long long> (out.getPosition()), chunk, sizeof (chunk));
                if (got < 0)
                    return juce::Result::fail (juce::String (source.failure()));
                if (got == 0)
                    break;
                out.write (chunk, static_cast<size_t> (got));
                // Tested after the write, so exactly longestUnsized bytes are accepted, and at
                // most one chunk beyond the limit is held before the failure.
                if (static_cast<juce::int64> (out.getPosition()) > longestUnsized)
                    return juce::Result::fail ("its size is 0, but it reads more than " +
                                               juce::String (longestUnsized) + " bytes");
            }
        }
        catch (const std::bad_alloc&)
        {
            return juce::Result::fail ("there is not enough memory to read it");
        }
        made->size = static_cast<juce::int64> (made->held.getSize());
    }
    opened = std::move (made);
    return juce::Result::ok();
}

// Must stand where Source is complete, because the unique_ptr deletes it.
OpenedFile::~OpenedFile() = default;

int OpenedFile::readAt (juce::int64 position, void* data, int bytes)
{
    if (bytes <= 0 || position < 0)
        return 0;
    // held has content only for a file that announced no size. Such a file is served from memory,
    // so every read sees the bytes found at opening.
    if (!held.isEmpty())
    {
        if (position >= size)
            return 0;
        // The minimum is taken in 64 bits before narrowing: with size 100, position 90 and 64
        // bytes wanted, n is 10.
        const auto n = static_cast<int> (juce::jmin<juce::int64> (bytes, size - position));
        std::memcpy (data, static_cast<const char*> (held.getData()) + position, static_cast<size_t> (n));
        return n;
    }
    return static_cast<int> (source->file.readAt (position, data, static_cast<size_t> (bytes)));
}

bool OpenedFile::isAt (const juce::File& file) const
{
    return source->file.isAt (file.getFullPathName().toStdString());
}

std::unique_ptr<juce::InputStream> OpenedFile::createStream()
{
    // shared_from_this needs an object owned by a shared_ptr, which holds because open is what
    // makes one.
    return std::make_unique<OpenedFileStream> (shared_from_this());
}

juce::Result checkRegularFile (const juce::File& file)
{
    const platform::FileToRead opened (file.getFullPathName().toStdString());
    return opened.isOpen() ? juce::Result::ok() : juce::Result::fail (juce::String (opened.failure()));
}

juce::Result readFileWithin (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    std::shared_ptr<OpenedFile> opened;
    // The limit doubles as longestUnsized, so a file that announces no size is not read far beyond
    // it either.
    if (const auto open = OpenedFile::open (file, opened, maximumBytes); open.failed())
        return open;
    return readFileWithin (*opened, maximumBytes, bytes);
}

juce::Result readFileWithin (OpenedFile& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto size = file.getSize();
    if (size > maximumBytes)
        return juce::Result::fail ("it has " + juce::String (size) + " bytes, more than " +
                                   juce::String (maximumBytes));
    try
    {
        // One byte more than announced is asked for, so that a file that grew is noticed.
        bytes.setSize (static_cast<size_t> (size) + 1);
        juce::int64 done = 0;
        // For a size of 100 the first read may bring 100 bytes; the next asks for 1 more and gets
        // 0, leaving done at 100. A file that grew brings done to 101 and one that shrank stops
        // below 100, and both fail the comparison after the loop.
        while (done <= size)
        {
            // A call asks for at most 16 MiB, which keeps the count within an int; the loop also
            // copes with short reads.
            const auto got =
                file.readAt (done, static_cast<char*> (bytes.getData()) + done,
                             static_cast<int> (juce::jmin<juce::int64> (size + 1 - done, 1 << 24)));
            if (got <= 0)
                break;
            done += got;
        }
        if (done != size)
        {
            bytes.reset();
            return juce::Result::fail ("it cannot be read whole");
        }
        // Drops the extra byte that was there to notice growth.
        bytes.setSize (static_cast<size_t> (size));
    }
    catch (const std::bad_alloc&)
    {
        bytes.reset();
        return juce::Result::fail ("there is not enough memory to read it");
    }
    return juce::Result::ok();
}

juce::Result readJsonFile (const juce::File& file, juce::int64 maximumBytes, juce::var& result)
{
    result = juce::var();
    juce::MemoryBlock bytes;
    if (const auto read = readFileWithin (file, maximumBytes, bytes); read.failed())
        return read;
    // Decoded as the framework decodes a text file: UTF-16 behind its mark, UTF-8 otherwise.
    return parseJsonText (juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize()), result);
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::int64 maximumBytes)
{
    juce::MemoryBlock bytes;
    // The reason is dropped: the caller cannot tell an unreadable file from one whose XML was
    // refused.
    if (readFileWithin (file, maximumBytes, bytes).failed())
        return {};
    return parseXmlBytes (bytes.getData(), bytes.getSize());
}

juce::File keepUnreadableFile (const juce::File& file, bool moveIt)
{
    std::shared_ptr<OpenedFile> opened;
    if (OpenedFile::open (file, opened).failed())
        return {};
    const auto size = opened->getSize();
    if (size <= 0 || (!moveIt && size > largestKeptCopy))
        return {};
    juce::MemoryBlock bytes;
    // True when the bytes are in memory, so that they can be copied and compared with earlier
    // copies. A file too large or not readable whole can only be moved, which is done when moveIt
    // is set.
    const auto comparable = size <= largestKeptCopy && readFileWithin (*opened, size, bytes).wasOk();
    if (!moveIt && !comparable)
        return {};
    // Nothing put at the name since the read is removed or moved.
    const auto removed = [&] { return opened->isAt (file) && file.deleteFile(); };
    const auto name = file.getFileName();
    // Tries "x.bad", then "x (2).bad" up to "x (100).bad", and gives up after that.
    for (int copy = 1; copy <= 100; ++copy)
    {
        const auto kept =
            file.getSiblingFile (copy == 1 ? name + ".bad" : name + " (" + juce::String (copy) + ").bad");
        if (!comparable)
        {
            // exists() follows links, so a link leading nowhere would look like a free name
            // without the second test.
            if (kept.exists() || kept.isSymbolicLink())
                continue;
            return opened->isAt (file) && file.moveFileTo (kept) ? kept : juce::File();
        }
        const auto written =
            platform::writeNewFile (kept.getFullPathName().toStdString(), bytes.getData(), bytes.getSize());
        // A failed write ends the search. Any result other than written or failed goes on to the
        // comparison with what the name holds.
        if (written == platform::NewFileWrite::failed)
            return {};
        // Finding the same bytes counts as kept, so keeping an unchanged file again adds no
        // further copy. Passing size as the limit refuses a larger file before its content is
        // compared.
        juce::MemoryBlock held;
        // A link at the name is no copy: what it leads to may change.
        if (written == platform::NewFileWrite::written ||
            (!kept.isSymbolicLink() && readFileWithin (kept, size, held).wasOk() && held == bytes))
            return moveIt && !removed() ? juce::File() : kept;
    }
    return {};
}
} // namespace qs::core
