#include "app/RenderFiles.h"

#include "platform/FileKinds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace qs::cli
{
namespace
{
constexpr int ticksPerQuarterNote = 960;

// The framework's own limit for a MIDI file read into memory.
constexpr juce::int64 largestMidiFile = 200 * 1024 * 1024;

juce::Result cannotWrite (const juce::File& file)
{
    return juce::Result::fail ("cannot write " + file.getFullPathName());
}

// Lends a stream to a writer that deletes what it is given.
class BorrowedStream : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& s) : target (s) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t size) override { return target.write (data, size); }

private:
    juce::OutputStream& target;
};

// Writes into a new file beside the target; remembers a failed write.
class NewFileStream : public juce::OutputStream
{
public:
    explicit NewFileStream (platform::FileBeside& f) : file (f) {}
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool failed() const { return writeFailed; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (!file.seek (newPosition))
            return false;
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t size) override
    {
        if (!file.write (data, size))
        {
            writeFailed = true;
            return false;
        }
        position += static_cast<juce::int64> (size);
        return true;
    }

private:
    platform::FileBeside& file;
    juce::int64 position = 0;
    bool writeFailed = false;
};

using Producer = std::function<bool (juce::OutputStream&)>;

// A new or regular file is written beside its target and moved over it, so an existing file is
// only ever replaced by a complete one; a link is followed to its target. A device or FIFO
// ("/dev/null", a pipe) takes the finished bytes in place. A folder, or a path ending in a
// separator, is refused and left as it is.
juce::Result writeOutput (const juce::File& file, juce::int64 leastBytes, const Producer& produce)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || path.endsWithChar (juce::File::getSeparatorChar()))
        return cannotWrite (file);

    // The kind is asked of the path itself: a link such as /dev/stdout may lead to a pipe that has
    // no name to follow.
    const auto pathText = path.toStdString();
    switch (platform::getFileKind (pathText))
    {
    case platform::FileKind::deviceOrPipe:
    {
        // The WAV header is only known at the end, so the bytes are made before they go out.
        juce::MemoryBlock bytes;
        {
            juce::MemoryOutputStream stream (bytes, false);
            if (!produce (stream))
                return cannotWrite (file);
        }
        if (!platform::writeToDevice (pathText, bytes.getData(), bytes.getSize()))
            return cannotWrite (file);
        return juce::Result::ok();
    }
    case platform::FileKind::missing:
    case platform::FileKind::regularFile:
        break;
    case platform::FileKind::folder:
    case platform::FileKind::other:
        return cannotWrite (file);
    }

    const auto targetPath = platform::followLinks (pathText);
    if (targetPath.empty())
        return cannotWrite (file);
    const juce::File target{juce::String (targetPath)};
    if (const auto kind = platform::getFileKind (targetPath);
        kind != platform::FileKind::missing && kind != platform::FileKind::regularFile)
        return cannotWrite (file);

    target.getParentDirectory().createDirectory();
    platform::FileBeside beside (targetPath);
    {
        NewFileStream stream (beside);
        if (!beside.isOpen() || !produce (stream) || stream.failed())
            return cannotWrite (file);
    }
    if (beside.size() < leastBytes || !beside.moveOverTarget())
        return cannotWrite (file);
    return juce::Result::ok();
}

// The framework takes a division of 0 as times in seconds and divides by the ticks of a frame;
// it does not skip a longer header. Such files are refused before it reads them.
bool hasReadableHeader (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    const auto chunkAt = [&] (size_t offset, const char* id)
    { return offset + 4 <= size && memcmp (bytes + offset, id, 4) == 0; };

    size_t header = 0;
    if (chunkAt (0, "RIFF"))
    {
        header = 4;
        while (header <= 32 && !chunkAt (header, "MThd"))
            header += 4;
    }
    if (!chunkAt (header, "MThd") || header + 14 > size)
        return false;

    const auto word = [&] (size_t offset) { return (bytes[offset] << 8) | bytes[offset + 1]; };
    const auto length = juce::ByteOrder::bigEndianInt (bytes + header + 4);
    const auto division = word (header + 12);
    if (length != 6)
        return false;
    if ((division & 0x8000) == 0)
        return division > 0;

    const auto framesPerSecond = 256 - (division >> 8);
    const auto ticksPerFrame = division & 0xff;
    return ticksPerFrame > 0 &&
           (framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 || framesPerSecond == 30);
}
} // namespace

juce::Result readMidiFile (const juce::File& file, MidiFileContent& content)
{
    const auto failure = juce::Result::fail ("cannot read the MIDI file " + file.getFullPathName());
    if (file.isDirectory())
        return failure;

    juce::FileInputStream stream (file);
    juce::MemoryBlock data;
    if (!stream.openedOk() || stream.getTotalLength() > largestMidiFile ||
        stream.readIntoMemoryBlock (data) != static_cast<size_t> (stream.getTotalLength()) ||
        !hasReadableHeader (data))
        return failure;

    juce::MemoryInputStream source (data, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (source, true))
        return failure;

    midiFile.convertTimestampTicksToSeconds();

    content = {};
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* holder : *midiFile.getTrack (t))
        {
            const auto& message = holder->message;
            const auto* bytes = message.getRawData();
            if (message.getRawDataSize() < 1)
                continue;

            if (!content.bpm.has_value() && message.isTempoMetaEvent())
            {
                const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                if (secondsPerQuarter > 0.0)
                    content.bpm = 60.0 / secondsPerQuarter;
            }

            if (bytes[0] == 0xff || bytes[0] == 0xf0)
                continue;

            content.events.push_back ({message.getTimeStamp(), message});
            content.eventsEnd = juce::jmax (content.eventsEnd, message.getTimeStamp());
        }
    }
    return juce::Result::ok();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate, int numChannels, int bits)
{
    const auto dataBytes = static_cast<juce::int64> (numSamples) * numChannels * (bits / 8);
    return writeOutput (
        file, dataBytes,
        [&] (juce::OutputStream& stream)
        {
            auto lent = std::make_unique<BorrowedStream> (stream);
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                lent.get(), sampleRate, static_cast<unsigned int> (numChannels), bits, {}, 0));
            if (writer == nullptr)
                return false;
            lent.release();
            return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples) && writer->flush();
        });
}

juce::Result writeMidiFile (const juce::File& file, const std::vector<TimedMidiEvent>& events, double bpm)
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / bpm)), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    for (const auto& event : events)
        sequence.addEvent (
            juce::MidiMessage (event.message, bpm * event.seconds / 60.0 * ticksPerQuarterNote));
    sequence.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);
    return writeOutput (file, 0, [&] (juce::OutputStream& stream) { return midiFile.writeTo (stream, 1); });
}
} // namespace qs::cli
