#include "core/BoundedRead.h"

#include "core/MemoryXmlSource.h"
#include "platform/FileKinds.h"

#include <new>
#include <string>

namespace qs::core
{
namespace
{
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
            if (c == '\\' && p + 1 < end)
                ++p; // whatever follows is escaped
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return JsonScan::tooDeep;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == '-')
        {
            auto next = p + 1;
            while (next < end && (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r'))
                ++next;
            if (next == end || *next < '0' || *next > '9')
                return JsonScan::strayMinus;
        }
    }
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
        result = juce::var();
        return juce::Result::fail ("there is not enough memory to read it");
    }
}

juce::Result checkRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.empty())
        return juce::Result::fail ("it does not exist");
    std::string whyNot;
    switch (platform::getFileKind (path, &whyNot))
    {
    case platform::FileKind::regularFile:
        return juce::Result::ok();
    case platform::FileKind::missing:
        return juce::Result::fail ("it does not exist");
    case platform::FileKind::folder:
        return juce::Result::fail ("it is a folder");
    case platform::FileKind::deviceOrPipe:
    case platform::FileKind::other:
        break;
    }
    const auto special = platform::describeSpecialFile (path);
    if (special.empty())
        return juce::Result::fail (whyNot.empty() ? juce::String ("it cannot be opened")
                                                  : juce::String (whyNot));
    return juce::Result::fail ("it is " + juce::String (special) + ", not a file");
}

juce::Result readFileWithin (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (const auto regular = checkRegularFile (file); regular.failed())
        return regular;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return juce::Result::fail ("it cannot be opened");
    const auto size = in.getTotalLength();
    if (size > maximumBytes)
        return juce::Result::fail ("it has " + juce::String (size) + " bytes, more than " +
                                   juce::String (maximumBytes));
    try
    {
        // One byte more than announced is asked for, so that a file that grew is noticed.
        if (in.readIntoMemoryBlock (bytes, maximumBytes + 1) != (size_t)size ||
            (juce::int64)bytes.getSize() != size)
        {
            bytes.reset();
            return juce::Result::fail ("it cannot be read whole");
        }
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
    if (readFileWithin (file, maximumBytes, bytes).failed())
        return {};
    return parseXmlBytes (bytes.getData(), bytes.getSize());
}

juce::File keepUnreadableFile (const juce::File& file, bool moveIt)
{
    if (checkRegularFile (file).failed())
        return {};
    const auto size = file.getSize();
    if (size <= 0 || (!moveIt && size > largestKeptCopy))
        return {};
    juce::MemoryBlock bytes;
    const auto comparable = size <= largestKeptCopy && readFileWithin (file, size, bytes).wasOk();
    if (!moveIt && !comparable)
        return {};
    const auto name = file.getFileName();
    for (int copy = 1; copy <= 100; ++copy)
    {
        const auto kept =
            file.getSiblingFile (copy == 1 ? name + ".bad" : name + " (" + juce::String (copy) + ").bad");
        if (!kept.exists())
            return (moveIt ? file.moveFileTo (kept) : file.copyFileTo (kept)) ? kept : juce::File();
        juce::MemoryBlock held;
        if (comparable && kept.getSize() == size && readFileWithin (kept, size, held).wasOk() &&
            held == bytes)
            return moveIt && !file.deleteFile() ? juce::File() : kept;
    }
    return {};
}
} // namespace qs::core
