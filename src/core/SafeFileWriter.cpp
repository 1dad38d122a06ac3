/*
 * Writes files by filling a new one beside the target and moving it into place as the last step.
 * The data and text versions only supply a content maker to the general writeFileSafely, which
 * resolves links, checks the target's kind, runs the maker on a buffering stream and tests the
 * outcome. Each check returns before moveOverTarget, so an incomplete file is never moved.
 */
#include "core/SafeFileWriter.h"

#include "platform/FileKinds.h"

#include <vector>

namespace qs::core
{
namespace
{
// Collects small writes into blocks for the new file and remembers the first failed write.
class NewFileStream : public juce::OutputStream
{
public:
    explicit NewFileStream (platform::FileBeside& f) : file (f) { pending.reserve (blockBytes); }
    ~NewFileStream() override { flush(); }

    // Nothing resets this flag, so a failed block is still seen after the last flush, even if the
    // maker ignored a write's result.
    bool failed() const { return writeFailed; }
    juce::int64 getPosition() override { return position; }

    void flush() override
    {
        if (!pending.empty() && !file.write (pending.data(), pending.size()))
            writeFailed = true;
        pending.clear();
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // Buffered bytes belong at the old position, so they must go out before the seek.
        flush();
        if (writeFailed || !file.seek (newPosition))
            return false;
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t size) override
    {
        if (writeFailed)
            return false;
        // With 60000 bytes pending, a write of 10000 flushes them and is then buffered, while one
        // of 70000 goes straight to the file after the flush, which keeps the bytes in order.
        if (pending.size() + size > blockBytes)
        {
            flush();
            if (size >= blockBytes)
            {
                if (!file.write (data, size))
                    writeFailed = true;
                else
                    position += static_cast<juce::int64> (size);
                return !writeFailed;
            }
        }
        const auto* bytes = static_cast<const char*> (data);
        pending.insert (pending.end(), bytes, bytes + size);
        position += static_cast<juce::int64> (size);
        return true;
    }

private:
    static constexpr size_t blockBytes = 65536;
    platform::FileBeside& file;
    // Never holds more than blockBytes, so the space reserved at construction is enough.
    std::vector<char> pending;
    juce::int64 position = 0;
    bool writeFailed = false;
};
} // namespace

juce::Result writeFileSafely (const juce::File& target, const FileContentMaker& makeContent,
                              juce::int64 leastBytes)
{
    const auto failure = [] (const std::string& why)
    { return juce::Result::fail (juce::String (why.empty() ? "the file could not be written" : why)); };
    const auto path = target.getFullPathName();
    if (path.isEmpty())
        return failure ("there is no name");
    if (path.endsWithChar (juce::File::getSeparatorChar()))
        return failure ("the path names a folder, not a file");

    const auto targetPath = platform::followLinks (path.toStdString());
    if (targetPath.empty())
        return failure ("its links go round in a loop");
    std::string why;
    switch (platform::getFileKind (targetPath, &why))
    {
    // A missing target is accepted, since the move can create it.
    case platform::FileKind::missing:
    case platform::FileKind::regularFile:
        break;
    case platform::FileKind::folder:
        return failure ("it is a folder");
    case platform::FileKind::deviceOrPipe:
    case platform::FileKind::other:
        // The most specific reason wins: the special file's description, then the text from
        // getFileKind, then a fixed sentence.
        if (const auto special = platform::describeSpecialFile (targetPath); !special.empty())
            return failure ("it is " + special);
        return failure (why.empty() ? "it is not a regular file" : why);
    }

    platform::FileBeside beside (targetPath);
    if (!beside.isOpen())
        return failure (beside.failure());
    {
        // The stream refers to beside and flushes in its destructor, so this scope ends it before
        // the size is read and the file moved. The explicit flush comes first because a failure in
        // the destructor's flush could no longer be reported.
        NewFileStream stream (beside);
        const auto made = makeContent (stream);
        stream.flush();
        // Tested before the maker's result: a failed write often makes the maker give up too, and
        // the file's own reason says more.
        if (stream.failed())
            return failure (beside.failure());
        if (!made)
            return failure ("its content could not be made");
    }
    // With leastBytes 1000 and a file of 600 bytes, this reports "only 600 of 1000 bytes were
    // written".
    if (const auto written = beside.size(); written < leastBytes)
        return failure ("only " + std::to_string (written) + " of " + std::to_string (leastBytes) +
                        " bytes were written");
    if (!beside.moveOverTarget())
        return failure (beside.failure());
    return juce::Result::ok();
}

juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    // Passing size as the least length makes a shorter file count as failed. For size 0 nothing is
    // written and data is not used.
    return writeFileSafely (
        target, [data, size] (juce::OutputStream& out) { return size == 0 || out.write (data, size); },
        static_cast<juce::int64> (size));
}

// Passes no least length, so only the write checks and the maker's result decide.
juce::Result writeTextFileSafely (const juce::File& target, const juce::String& text, const char* lineFeed)
{
    return writeFileSafely (target, [&] (juce::OutputStream& out)
                            { return out.writeText (text, false, false, lineFeed); });
}
} // namespace qs::core
