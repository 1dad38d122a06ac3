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
    std::vector<char> pending;
    juce::int64 position = 0;
    bool writeFailed = false;
};
} // namespace

bool writeFileSafely (const juce::File& target, const FileContentMaker& makeContent, juce::int64 leastBytes)
{
    const auto path = target.getFullPathName();
    if (path.isEmpty() || path.endsWithChar (juce::File::getSeparatorChar()))
        return false;

    const auto targetPath = platform::followLinks (path.toStdString());
    if (targetPath.empty())
        return false;
    if (const auto kind = platform::getFileKind (targetPath);
        kind != platform::FileKind::missing && kind != platform::FileKind::regularFile)
        return false;

    platform::FileBeside beside (targetPath);
    if (!beside.isOpen())
        return false;
    {
        NewFileStream stream (beside);
        if (!makeContent (stream))
            return false;
        stream.flush();
        if (stream.failed())
            return false;
    }
    return beside.size() >= leastBytes && beside.moveOverTarget();
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    return writeFileSafely (
        target, [data, size] (juce::OutputStream& out) { return size == 0 || out.write (data, size); },
        static_cast<juce::int64> (size));
}

bool writeTextFileSafely (const juce::File& target, const juce::String& text, const char* lineFeed)
{
    return writeFileSafely (target, [&] (juce::OutputStream& out)
                            { return out.writeText (text, false, false, lineFeed); });
}
} // namespace qs::core
