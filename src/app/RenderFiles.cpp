#include "app/RenderFiles.h"

#include "core/AudioFileLoader.h"
#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"
#include "platform/FileKinds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace qs::cli
{
namespace
{
constexpr int ticksPerQuarterNote = 960;

// Far beyond any played piece; reading one this large takes a few seconds.
constexpr juce::int64 largestMidiFile = 8 * 1024 * 1024;

// Ticks to seconds as the framework converts them, over the tempo and time-signature events of
// all tracks, with a search instead of a walk from the start for every event.
class TempoMap
{
public:
    explicit TempoMap (const juce::MidiFile& midiFile) : timeFormat (midiFile.getTimeFormat())
    {
        if (timeFormat <= 0)
            return;
        struct Change
        {
            double tick;
            double secondsPerQuarter; // below 0: a time signature, which changes no tempo
        };
        std::vector<Change> changes;
        for (const auto kind : {0, 1})
            for (int t = 0; t < midiFile.getNumTracks(); ++t)
                for (const auto* holder : *midiFile.getTrack (t))
                {
                    const auto& m = holder->message;
                    if (kind == 0 && m.isTempoMetaEvent())
                        changes.push_back ({m.getTimeStamp(), m.getTempoSecondsPerQuarterNote()});
                    else if (kind == 1 && m.isTimeSignatureMetaEvent())
                        changes.push_back ({m.getTimeStamp(), -1.0});
                }
        std::stable_sort (changes.begin(), changes.end(),
                          [] (const Change& a, const Change& b) { return a.tick < b.tick; });

        tickLength = 1.0 / (timeFormat & 0x7fff);
        auto secondsPerTick = 0.5 * tickLength;
        double lastTick = 0.0, seconds = 0.0;
        for (size_t i = 0; i < changes.size(); ++i)
        {
            seconds += (changes[i].tick - lastTick) * secondsPerTick;
            lastTick = changes[i].tick;
            for (; i < changes.size() && changes[i].tick == lastTick; ++i)
                if (changes[i].secondsPerQuarter >= 0.0)
                    secondsPerTick = tickLength * changes[i].secondsPerQuarter;
            --i;
            points.push_back ({lastTick, seconds, secondsPerTick});
        }
    }

    double secondsAt (double tick) const
    {
        if (timeFormat == 0)
            return tick;
        if (timeFormat < 0)
            return tick / (-(timeFormat >> 8) * (timeFormat & 0xff));
        // The last change strictly before the tick.
        const auto after = std::lower_bound (points.begin(), points.end(), tick,
                                             [] (const Point& p, double t) { return p.tick < t; });
        if (after == points.begin())
            return tick * (0.5 * tickLength);
        const auto& p = *(after - 1);
        return p.seconds + (tick - p.tick) * p.secondsPerTick;
    }

private:
    struct Point
    {
        double tick, seconds, secondsPerTick;
    };
    int timeFormat;
    double tickLength = 0.0;
    std::vector<Point> points;
};

juce::Result cannotWrite (const juce::File& file, const juce::String& why)
{
    return juce::Result::fail ("cannot write " + file.getFullPathName() + ": " + why);
}

// Makes the whole content before any of it goes out: the WAV header is only known at the end.
juce::Result madeAtOnce (const juce::File& file, const core::FileContentMaker& produce,
                         const std::function<bool (const juce::MemoryBlock&, std::string&)>& send)
{
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream stream (bytes, false);
        if (!produce (stream))
            return cannotWrite (file, "its content could not be made");
    }
    std::string why;
    if (!send (bytes, why))
        return cannotWrite (file, why);
    return juce::Result::ok();
}
} // namespace

bool takesBytesAtOnce (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    return platform::descriptorNamed (path) >= 0 ||
           platform::getFileKind (path) == platform::FileKind::deviceOrPipe;
}

// A new or regular file is written beside its target and moved over it, so an existing file is
// only ever replaced by a complete one; a link is followed to its target. A name of an open
// descriptor ("/dev/stdout", "/dev/fd/3") is written through that descriptor where it stands, and
// a device or FIFO ("/dev/null", a pipe) takes the finished bytes in place. A folder, or a path
// ending in a separator, is refused and left as it is.
juce::Result writeOutput (const juce::File& file, juce::int64 leastBytes,
                          const core::FileContentMaker& produce)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty() || path.endsWithChar (juce::File::getSeparatorChar()))
        return cannotWrite (file, "the path names a folder, not a file");

    const auto pathText = path.toStdString();
    if (const auto descriptor = platform::descriptorNamed (pathText); descriptor >= 0)
    {
        std::fflush (nullptr);
        return madeAtOnce (
            file, produce,
            [descriptor] (const juce::MemoryBlock& bytes, std::string& why)
            { return platform::writeToDescriptor (descriptor, bytes.getData(), bytes.getSize(), &why); });
    }
    // The kind is asked of the path itself: a link may lead to a pipe that has no name to follow.
    std::string why;
    switch (platform::getFileKind (pathText, &why))
    {
    case platform::FileKind::deviceOrPipe:
        return madeAtOnce (
            file, produce,
            [&pathText] (const juce::MemoryBlock& bytes, std::string& reason)
            { return platform::writeToDevice (pathText, bytes.getData(), bytes.getSize(), &reason); });
    case platform::FileKind::missing:
    case platform::FileKind::regularFile:
        break;
    case platform::FileKind::folder:
        return cannotWrite (file, "it is a folder");
    case platform::FileKind::other:
        if (const auto special = platform::describeSpecialFile (pathText); !special.empty())
            return cannotWrite (file, "it is " + special);
        return cannotWrite (file, why.empty() ? "it is not a regular file" : why);
    }

    if (const auto targetPath = platform::followLinks (pathText); !targetPath.empty())
        juce::File (juce::String (targetPath)).getParentDirectory().createDirectory();
    if (const auto written = core::writeFileSafely (file, produce, leastBytes); written.failed())
        return cannotWrite (file, written.getErrorMessage());
    return juce::Result::ok();
}

namespace
{
// Where the tracks of a MIDI file start and how many its header gives.
struct MidiLayout
{
    size_t tracksStart = 0;
    int tracks = 0;
};

// The framework takes a division of 0 as times in seconds and divides by the ticks of a frame;
// it does not skip a longer header. What it would refuse or read wrongly, or empty.
juce::String headerProblem (const juce::MemoryBlock& data, MidiLayout& layout)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    const auto chunkAt = [&] (size_t offset, const char* id)
    { return offset + 4 <= size && memcmp (bytes + offset, id, 4) == 0; };

    if (size == 0)
        return "it is empty";
    size_t header = 0;
    if (chunkAt (0, "RIFF"))
    {
        header = 4;
        while (header <= 32 && !chunkAt (header, "MThd"))
            header += 4;
    }
    if (!chunkAt (header, "MThd"))
        return "it does not start with a MIDI header";
    if (header + 14 > size)
        return "its header is cut short";

    const auto word = [&] (size_t offset) { return (bytes[offset] << 8) | bytes[offset + 1]; };
    const auto length = juce::ByteOrder::bigEndianInt (bytes + header + 4);
    const auto type = word (header + 8);
    const auto tracks = word (header + 10);
    const auto division = word (header + 12);
    if (length != 6)
        return "its header is " + juce::String (length) + " bytes long, not 6";
    if (type > 2)
        return "its type is " + juce::String (type) + ", not 0, 1 or 2";
    if (type == 0 && tracks != 1)
        return "it is of type 0 but gives " + juce::String (tracks) + " tracks";
    layout = {header + 14, tracks};
    if ((division & 0x8000) == 0)
        return division > 0 ? juce::String() : juce::String ("its division of a quarter note is 0 ticks");

    const auto framesPerSecond = 256 - (division >> 8);
    const auto ticksPerFrame = division & 0xff;
    if (ticksPerFrame > 0 &&
        (framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 || framesPerSecond == 30))
        return {};
    return "its timing of " + juce::String (framesPerSecond) + " frames per second and " +
           juce::String (ticksPerFrame) + " ticks per frame is not one it can read";
}

juce::String tracksText (int count)
{
    return juce::String (count) + (count == 1 ? " track" : " tracks");
}

// The framework stops reading a track at an event it cannot take (running status with no status
// before it) and cuts a meta or SysEx event that claims more than the track holds, reading what
// follows as other events: either way the rest of the track is lost or garbled without a word.
// It also plays what follows a track's end-of-track event. Walks every chunk the header gives,
// and the events of each track as the file format lays them out, up to its end of track; the
// first damage found, or empty. kept: the file with each track cut after its end of track.
juce::String walkTracks (const juce::MemoryBlock& data, const MidiLayout& layout, juce::MemoryBlock& kept)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    juce::MemoryOutputStream out (kept, false);
    out.write (bytes, layout.tracksStart);

    auto position = layout.tracksStart;
    for (int chunk = 0, track = 1; chunk < layout.tracks; ++chunk)
    {
        if (position + 8 > size)
            return "its header gives " + tracksText (layout.tracks) + ", but the file holds " +
                   juce::String (chunk);
        const size_t length = juce::ByteOrder::bigEndianInt (bytes + position + 4);
        const auto isTrack = memcmp (bytes + position, "MTrk", 4) == 0;
        if (length > size - position - 8)
            return (isTrack ? "its track " + juce::String (track) : "its chunk " + juce::String (chunk + 1)) +
                   " claims " + juce::String (length) + " bytes, more than the " +
                   juce::String (size - position - 8) + " left in the file";
        const auto start = position + 8;
        const auto end = start + length;
        position = end;
        if (!isTrack)
        {
            out.write (bytes + start - 8, length + 8);
            continue;
        }

        auto p = start;
        auto at = start; // where the event being read starts
        const auto damage = [&] (const juce::String& what) {
            return "its track " + juce::String (track) + " is damaged at byte " + juce::String (at) + ": " +
                   what;
        };
        // A variable-length number of at most four bytes, or none when it runs past the track.
        const auto readNumber = [&]() -> std::optional<juce::uint32>
        {
            juce::uint32 value = 0;
            for (int i = 0; i < 4 && p < end; ++i)
            {
                const auto byte = bytes[p++];
                value = (value << 7) | (byte & 0x7fu);
                if ((byte & 0x80) == 0)
                    return value;
            }
            return std::nullopt;
        };
        juce::uint8 running = 0;
        while (p < end)
        {
            at = p;
            if (!readNumber().has_value())
                return damage ("a time runs past the end of the track");
            if (p >= end)
                break;
            at = p;
            auto status = bytes[p];
            if (status < 0x80)
            {
                if (running == 0)
                    return damage ("an event has no status byte and none comes before it");
                status = running;
            }
            else
                ++p;

            if (status == 0xff || status == 0xf0 || status == 0xf7)
            {
                const auto kind = status == 0xff ? "a meta event" : "a SysEx event";
                if (status == 0xff && p >= end)
                    return damage ("a meta event is cut off");
                const auto endsTrack = status == 0xff && bytes[p] == 0x2f;
                const auto isTempo = status == 0xff && bytes[p] == 0x51;
                if (status == 0xff)
                    ++p;
                const auto claimed = readNumber();
                if (!claimed.has_value())
                    return damage (juce::String (kind) + " is cut off");
                if (*claimed > end - p)
                    return damage (juce::String (kind) + " claims " + juce::String (*claimed) +
                                   " bytes, more than the " + juce::String (end - p) + " left in the track");
                // The framework reads a tempo's first three bytes, whatever its length says; a tempo
                // of 0 would put every later event at the tempo's time.
                if (isTempo && *claimed < 3)
                    return damage ("a tempo event holds " + juce::String (*claimed) + " bytes, not 3");
                if (isTempo && bytes[p] == 0 && bytes[p + 1] == 0 && bytes[p + 2] == 0)
                    return damage ("a tempo event gives 0 microseconds per quarter note");
                p += *claimed;
                if (endsTrack)
                    break; // what follows the end of the track is not read
                continue;
            }
            const size_t dataBytes =
                status >= 0xf0 ? (size_t)juce::MidiMessage::getMessageLengthFromFirstByte (status) - 1
                : ((status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0) ? 1
                                                                       : 2;
            if (dataBytes > end - p)
                return damage ("an event is cut off by the end of the track");
            p += dataBytes;
            if (status < 0xf0)
                running = status;
        }
        out.write ("MTrk", 4);
        out.writeIntBigEndian (static_cast<int> (p - start));
        out.write (bytes + start, p - start);
        ++track;
    }
    if (position < size)
        return "its header gives " + tracksText (layout.tracks) + ", but " + juce::String (size - position) +
               " more bytes follow " + (layout.tracks == 1 ? "it" : "them");
    return {};
}
} // namespace

juce::Result readMidiFile (const juce::File& file, MidiFileContent& content)
{
    const auto failure = [&file] (const juce::String& problem)
    { return juce::Result::fail ("cannot read the MIDI file " + file.getFullPathName() + ": " + problem); };
    juce::MemoryBlock data;
    if (const auto read = core::readFileWithin (file, largestMidiFile, data); read.failed())
        return failure (read.getErrorMessage());
    MidiLayout layout;
    if (const auto problem = headerProblem (data, layout); problem.isNotEmpty())
        return failure (problem);
    juce::MemoryBlock kept;
    if (const auto damage = walkTracks (data, layout, kept); damage.isNotEmpty())
        return failure (damage);

    // The framework pairs notes and converts times in quadratic time (a few thousand notes struck
    // at once take minutes): both are done here in one pass.
    juce::MemoryInputStream source (kept, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom (source, false))
        return failure ("it is not a MIDI file it can read");

    content = {};
    const TempoMap tempoMap (midiFile);
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        // A note struck again before it was released gets a note-off where it is struck again.
        std::array<std::array<bool, 128>, 16> sounding{};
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

            const auto seconds = tempoMap.secondsAt (message.getTimeStamp());
            if (message.isNoteOn() || message.isNoteOff())
            {
                auto& on = sounding[static_cast<size_t> (message.getChannel() - 1)]
                                   [static_cast<size_t> (message.getNoteNumber())];
                if (message.isNoteOn() && on)
                    content.events.push_back ({seconds, juce::MidiMessage::noteOff (
                                                            message.getChannel(), message.getNoteNumber())});
                on = message.isNoteOn();
            }
            content.events.push_back ({seconds, message});
            content.eventsEnd = juce::jmax (content.eventsEnd, seconds);
        }
    }
    return juce::Result::ok();
}

juce::Result writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, int numSamples,
                           double sampleRate, int numChannels, int bits)
{
    const auto dataBytes = static_cast<juce::int64> (numSamples) * numChannels * (bits / 8);
    return writeOutput (file, dataBytes,
                        [&] (juce::OutputStream& stream)
                        {
                            return numChannels <= buffer.getNumChannels() &&
                                   writeWavStream (stream, buffer.getArrayOfReadPointers(), numChannels,
                                                   numSamples, sampleRate, bits);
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
