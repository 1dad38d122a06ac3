/*
 * Renders the prepared plugin offline, block by block, and writes the result as audio, MIDI, a
 * preset and a report. renderRun merges the events of a MIDI file and of the note options, settles
 * the length, checks that the buffers fit in memory, and only then allocates and plays. It works
 * on the processor, play head, automation lanes and memory figures that prepareRun leaves in the
 * Command, so prepareRun has to succeed first. The processor's latency is played as extra samples
 * and cut from both audio and MIDI output. A failing step ends the run with the result of fail.
 */
#include "app/Command.h"

#include "app/AudioInput.h"
#include "app/ParameterFacts.h"
#include "app/ReportTexts.h"
#include "dsp/modulation_space/Looper.h"
#include "platform/FileKinds.h"
#include "platform/MemoryStatus.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qs::cli
{
namespace
{
// Buffers count samples in signed 32 bits; the block loop's position must not pass that count
// either, so one largest block is kept free.
constexpr juce::int64 maxSampleCount = std::numeric_limits<int>::max() - 8192;

// Times beyond any render (a MIDI file's far events) saturate instead of wrapping around.
juce::int64 secondsToSamples (double seconds, double sampleRate)
{
    // Half of the 64-bit range leaves room for renderRun to add the latency to a saturated length
    // without overflow.
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 2;
    const auto samples = std::round (seconds * sampleRate);
    // The negated comparison also sends NaN to the limit, since every comparison with NaN is
    // false. An ordinary time just rounds: 0.5 s at 48000 Hz gives 24000.
    if (!(samples < static_cast<double> (limit)))
        return limit;
    return static_cast<juce::int64> (samples);
}

// Interpolates linearly between the two points around t and holds the end values outside them. The
// lane needs at least one point, in time order; parseAutomation builds it that way. With points 0
// s: 0.0 and 2 s: 1.0, t = 0.5 gives 0.25.
float automationValueAt (const Command::AutomationLane& lane, double t)
{
    const auto& points = lane.points;
    if (t <= points.front().seconds)
        return points.front().value;

    for (size_t j = 1; j < points.size(); ++j)
    {
        // The strict comparison makes the last of several points at one time the start of the next
        // segment. With points at 0, 1, 1 and 2 s, t = 1 takes the value of the third, so a
        // doubled time is a jump.
        if (points[j].seconds > t)
        {
            const auto& a = points[j - 1];
            const auto& b = points[j];
            const auto fraction = b.seconds > a.seconds ? (t - a.seconds) / (b.seconds - a.seconds) : 1.0;
            return static_cast<float> (a.value + (b.value - a.value) * fraction);
        }
    }
    return points.back().value;
}

// An empty var is written as null in JSON, so the report keeps the key even when no such file was
// asked for.
juce::var pathOrNull (const std::optional<juce::File>& file)
{
    return file.has_value() ? juce::var (file->getFullPathName()) : juce::var();
}

// Counts in units of 1024 cubed: 1536 MiB reads "1.50 GB".
juce::String bytesText (std::uint64_t bytes)
{
    return juce::String (static_cast<double> (bytes) / (1024.0 * 1024.0 * 1024.0), 2) + " GB";
}

// What the render leaves free of the memory at hand: the system and the processor's own
// allocations while it plays need room beyond the buffers that are counted.
std::uint64_t memoryReserve (std::uint64_t available)
{
    // The eighth takes over above 2 GiB: 8 GiB at hand keeps 1 GiB free, while 1 GiB at hand keeps
    // the minimum of 256 MiB.
    return juce::jmax<std::uint64_t> (available / 8, 256u * 1024u * 1024u);
}
} // namespace

// The memory check in renderRun is an estimate, so an allocation can still throw. By the time the
// handler runs, unwinding has freed renderRun's local buffers.
int Command::runRender()
{
    try
    {
        return renderRun();
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory for the render");
    }
}

// Returns 0 when the output is none of the given inputs. The comparison goes through
// platform::isSameFile on full paths rather than comparing the two texts here.
int Command::failOutputOverInput (const juce::File& output) const
{
    const auto& o = *options;
    for (const auto* input : {&o.inputAudio, &o.midiIn, &o.preset})
        if (input->has_value() && platform::isSameFile (output.getFullPathName().toStdString(),
                                                        (*input)->getFullPathName().toStdString()))
            return fail ("cannot write " + output.getFullPathName() + ": it is the input file " +
                         (*input)->getFullPathName());
    return 0;
}

int Command::renderRun()
{
    auto& o = *options;
    auto& proc = *processor;
    const auto sampleRate = playHead->sampleRate;
    const auto blockSize = o.blockSize;

    // 1-2. Output names and the preset of the starting sound.
    std::optional<juce::File> wavPath, midiPath;
    if (o.out.has_value())
        wavPath = numberedPath (*o.out);
    if (o.midiOut.has_value())
        midiPath = numberedPath (*o.midiOut);
    // Both names are checked before the preset below is written, so a clash with an input ends the
    // run first.
    for (const auto* output : {&wavPath, &midiPath})
        if (output->has_value())
            if (const auto result = failOutputOverInput (**output); result != 0)
                return result;
    std::optional<juce::File> presetPath;
    // The preset has to be saved before the block loop, because automation changes the parameters
    // there. The reported path is the one writePreset hands back, which may have gained an
    // extension.
    if (o.savePreset.has_value())
    {
        juce::File written;
        if (const auto result = writePreset (numberedPath (*o.savePreset), written); result != 0)
            return result;
        presetPath = written;
    }

    // 3-5. The events to play, in time order.
    std::vector<TimedMidiEvent> inputEvents;
    double eventsEnd = 0.0;
    if (o.midiIn.has_value())
    {
        MidiFileContent content;
        if (const auto result = readMidiFile (*o.midiIn, content); result.failed())
            return fail (result.getErrorMessage());
        // An explicit --seconds makes the file's own length irrelevant, so the limit applies only
        // without it. The negated comparison refuses NaN as well.
        if (!o.seconds.has_value() && !(content.eventsEnd <= longestSeconds))
            return fail ("the render is too long: the MIDI file " + o.midiIn->getFullPathName() + " lasts " +
                         fixedNumberText (content.eventsEnd, 1) + " s, more than " +
                         plainNumberText (longestSeconds) + " s; --seconds sets the length");
        // --bpm wins over the file's tempo. Without either, the play head keeps the 120 bpm that
        // prepareRun set.
        if (content.bpm.has_value() && !o.bpm.has_value())
        {
            if (!(*content.bpm >= slowestBpm && *content.bpm <= fastestBpm))
                return fail (
                    "the MIDI file " + o.midiIn->getFullPathName() + " sets a tempo of " +
                    juce::String (*content.bpm, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") +
                    " bpm, outside " + plainNumberText (slowestBpm) + " to " + plainNumberText (fastestBpm) +
                    "; --bpm sets the tempo");
            playHead->bpm = *content.bpm;
        }
        eventsEnd = content.eventsEnd;
        inputEvents = std::move (content.events);
    }
    const auto velocity = static_cast<juce::uint8> (juce::jmin (o.velocity, 127));
    // Each note becomes two events on channel 1, an on at 0 s and an off at the hold time. They
    // join the events of a MIDI file if there is one, and eventsEnd grows to cover the later of
    // the two ends.
    for (const auto note : o.notes)
    {
        inputEvents.push_back ({0.0, juce::MidiMessage::noteOn (1, note, velocity)});
        inputEvents.push_back ({o.hold, juce::MidiMessage::noteOff (1, note, static_cast<juce::uint8> (0))});
        eventsEnd = juce::jmax (eventsEnd, o.hold);
    }
    // The block loop walks the events with a single cursor and needs them in time order. Stability
    // matters for equal times: with a hold of 0 the note-off must stay behind its note-on.
    std::stable_sort (inputEvents.begin(), inputEvents.end(),
                      [] (const TimedMidiEvent& a, const TimedMidiEvent& b)
                      { return a.seconds < b.seconds; });

    // 6-8. Input audio, length, latency and channels; nothing large is allocated before the
    // whole render is known to fit.
    const auto inputMap = mainBusChannels (proc, true);
    // Entry k of a map is the processor's buffer channel that carries channel k of the main bus.
    // The map can be empty, and outputChannels then still gives the buffers one channel.
    const auto outputMap = mainBusChannels (proc, false);
    const auto outputChannels = juce::jmax (static_cast<int> (outputMap.size()), 1);
    const auto latency = juce::jmax (0, proc.getLatencySamples());
    const auto tooLong = [this] (const juce::String& why) { return fail ("the render is too long: " + why); };

    AudioInput input;
    auto& reader = input.reader;
    juce::int64 inputLength = 0;
    if (o.inputAudio.has_value())
    {
        if (const auto opened = openAudioInput (*o.inputAudio, input); opened.failed())
            return fail (opened.getErrorMessage());
        inputLength = reader->lengthInSamples;
        // A longer input is acceptable with --seconds, because inputUsed below cuts what is read
        // to the length of the render.
        if (inputLength > maxSampleCount && !o.seconds.has_value())
            return tooLong ("the input has " + juce::String (inputLength) + " samples, more than " +
                            juce::String (maxSampleCount));
    }
    const auto inputDuration = static_cast<double> (inputLength) / sampleRate;

    // Four seconds apply only when there is neither input audio nor an event source. Otherwise the
    // later end plus the tail counts: 3 s of audio, notes held for 1 s and a tail of 2 s give 5 s.
    // --seconds replaces the sum, tail included.
    double seconds = 4.0;
    if (o.inputAudio.has_value())
        seconds = juce::jmax (eventsEnd, inputDuration) + o.tail;
    else if (o.midiIn.has_value() || !o.notes.empty())
        seconds = eventsEnd + o.tail;
    if (o.seconds.has_value())
        seconds = *o.seconds;

    const auto length = secondsToSamples (seconds, sampleRate);
    // The last wanted sample leaves the processor latency samples late, so the loop has to run
    // that much longer: 48000 samples with a latency of 512 need 48512.
    const auto total = length + latency;
    if (total > maxSampleCount)
        return tooLong (juce::String (length) + " samples and " + juce::String (latency) +
                        " of latency are more than " + juce::String (maxSampleCount));

    // Only the input the blocks read is held.
    const auto inputUsed = juce::jmin<juce::int64> (inputLength, total);
    const auto inputChannels = reader != nullptr ? static_cast<int> (reader->numChannels) : 0;
    const auto workChannels =
        juce::jmax (proc.getTotalNumInputChannels(), proc.getTotalNumOutputChannels(), 1);
    // The sum is done in 64 bits, as the product of channels and samples can pass 32 bits. Ten
    // seconds of stereo output at 48000 Hz come to 2 * 480000 * 4 = 3840000 bytes.
    auto bufferBytes = (static_cast<std::uint64_t> (outputChannels) * static_cast<std::uint64_t> (length) +
                        static_cast<std::uint64_t> (inputChannels) * static_cast<std::uint64_t> (inputUsed) +
                        static_cast<std::uint64_t> (workChannels) * static_cast<std::uint64_t> (blockSize)) *
                       sizeof (float);
    // A descriptor's name, a device or a pipe takes the whole encoded file at once.
    if (wavPath.has_value() && takesBytesAtOnce (*wavPath))
        bufferBytes += static_cast<std::uint64_t> (outputChannels) * static_cast<std::uint64_t> (length) *
                       static_cast<std::uint64_t> (o.bits / 8);
    // What the plugin reserved and has not touched is its loop memory, which a loop fills at the
    // pace of the render: the render's share of the longest loop counts.
    const auto loopShare =
        juce::jmin (1.0, static_cast<double> (total) / (dsp::Looper::defaultLoopSeconds * sampleRate));
    const auto pluginBytes = processorBytes + static_cast<std::uint64_t> (
                                                  static_cast<double> (processorReservedBytes) * loopShare);
    const auto needed = bufferBytes + pluginBytes;
    // A memoryAtHand function, when set, replaces the platform's figure. A figure of 0 means that
    // the check is skipped.
    const auto available = memoryAtHand ? memoryAtHand() : platform::getAvailableMemoryBytes();
    if (available > 0 && needed + memoryReserve (available) > available)
        return tooLong ("its buffers need " + bytesText (bufferBytes) + " beside the plugin's " +
                        bytesText (pluginBytes) + " and a reserve of " +
                        bytesText (memoryReserve (available)) + ", " + bytesText (available) +
                        " are at hand");

    // With enough input channels the input's buffer also takes the output: output sample k is
    // written after the block that reads input sample k + latency, and no earlier input sample is
    // read again. One whole-file buffer is then filled (and paged in) instead of two.
    const bool sharedBuffer = reader != nullptr && inputChannels >= outputChannels;
    juce::AudioBuffer<float> inputAudio;
    if (reader != nullptr)
    {
        if (const auto problem = core::heldSamplesProblem (input); problem.isNotEmpty())
            return fail ("cannot read the audio file " + o.inputAudio->getFullPathName() + ": " + problem);
        // A shared buffer must hold whichever is longer, the input read or the output written. It
        // is not cleared: the loop reads input only up to inputUsed and writes the mapped output
        // channels over their whole length.
        inputAudio.setSize (inputChannels,
                            static_cast<int> (sharedBuffer ? juce::jmax (inputUsed, length) : inputUsed));
        if (!reader->read (&inputAudio, 0, static_cast<int> (inputUsed), 0, true, true))
            return fail ("cannot read the audio file " + o.inputAudio->getFullPathName() +
                         ": its samples cannot be read");
        // The samples are in memory now, so the reader can go before the loop. From here on the
        // channel count of inputAudio, not the reader, tells whether there is input.
        reader.reset();
    }

    // 9. Checks.
    if (o.out.has_value() && outputMap.empty())
        return fail (proc.getName() + " has no audio output; use --midi-out");
    // Missing outputs are an error because --out would have nothing to write; missing inputs only
    // leave the file unheard, so the render goes on.
    if (o.inputAudio.has_value() && inputMap.empty())
        errorSink ("note: " + proc.getName() + " has no audio input; --in is not heard\n");

    // 10. The block loop.
    const auto L = static_cast<int> (length);
    const auto T = static_cast<int> (total);
    juce::AudioBuffer<float> separateOutput;
    if (!sharedBuffer)
    {
        separateOutput.setSize (outputChannels, L);
        separateOutput.clear();
    }
    auto& output = sharedBuffer ? inputAudio : separateOutput;
    const auto inputSamples = static_cast<int> (inputUsed);
    // processBlock reads its input from and writes its output to the same channels, so the buffer
    // needs the larger of the two counts.
    juce::AudioBuffer<float> work (workChannels, blockSize);
    juce::MidiBuffer midi, oneEvent;
    std::vector<TimedMidiEvent> producedEvents;
    size_t cursor = 0;
    const auto producesMidi = proc.producesMidi();

    for (int pos = 0; pos < T; pos += blockSize)
    {
        const auto n = juce::jmin (T - pos, blockSize);

        // Automation is evaluated once per block, at its first sample. With blocks of 512 at 48000
        // Hz a ramp therefore moves in steps of about 10.7 ms; a smaller block size makes it
        // finer.
        const auto t = pos / sampleRate;
        for (auto& lane : automationLanes)
        {
            const auto value = automationValueAt (lane, t);
            // The parameter is notified only when the value moves, so flat stretches of a lane
            // cost no calls.
            if (!juce::approximatelyEqual (value, lane.lastValue))
            {
                lane.parameter->setValueNotifyingHost (value);
                lane.lastValue = value;
            }
        }

        // The events come in time order, so each one goes at the end of the buffer: the buffer's own
        // insertion searches from its start, which takes minutes for a block of many thousands.
        midi.clear();
        while (cursor < inputEvents.size())
        {
            // The cursor only moves forward, and an event beyond this block waits for a later one.
            // With pos 512 and a block of 512, an event at 0.015 s and 48000 Hz is sample 720 and
            // gets offset 208.
            const auto sample = secondsToSamples (inputEvents[cursor].seconds, sampleRate);
            if (sample >= static_cast<juce::int64> (pos) + n)
                break;
            if (sample < T)
            {
                // oneEvent encodes the message with its offset, and its raw bytes are then
                // appended to midi. This keeps midi valid only while offsets do not decrease,
                // which the sorting ensures.
                oneEvent.clear();
                oneEvent.addEvent (inputEvents[cursor].message,
                                   static_cast<int> (juce::jmax<juce::int64> (sample - pos, 0)));
                midi.data.addArray (oneEvent.data);
            }
            ++cursor;
        }

        // The buffer still holds the previous block's output. Clearing it gives silence to the
        // channels without input and to the blocks after the input has ended.
        work.clear();
        if (inputAudio.getNumChannels() > 0)
        {
            const auto count = juce::jmin (inputSamples - pos, n);
            if (count > 0)
                for (size_t j = 0; j < inputMap.size(); ++j)
                    work.copyFrom (inputMap[j], 0, inputAudio,
                                   juce::jmin (static_cast<int> (j), inputAudio.getNumChannels() - 1), pos,
                                   count);
        }

        // This buffer only refers to the memory of work and is shorter in the last block: 1000
        // samples in blocks of 512 end with one of 488.
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), workChannels, n);
        proc.processBlock (block, midi);
        // Moved after processBlock, so that the processor sees the position of the block's first
        // sample while it plays.
        playHead->position += n;

        // Picks the part of the block that lies inside the output once the latency is cut. With a
        // latency of 100 and blocks of 64, the first block gives nothing; in the second, first is
        // 36 and 28 samples go to output position 64 + 36 - 100 = 0.
        const auto first = juce::jmax (0, latency - pos);
        const auto last = juce::jmin (n, L + latency - pos);
        if (last > first)
            for (size_t k = 0; k < outputMap.size(); ++k)
                output.copyFrom (static_cast<int> (k), pos + first - latency, work, outputMap[k], first,
                                 last - first);

        if (producesMidi)
        {
            // Whatever the processor leaves in the buffer counts as produced. The events shift by
            // the latency like the audio, and those outside the written length are dropped.
            for (const auto metadata : midi)
            {
                const auto index = static_cast<juce::int64> (pos) + metadata.samplePosition - latency;
                if (index >= 0 && index < L)
                    producedEvents.push_back (
                        {static_cast<double> (index) / sampleRate, metadata.getMessage()});
            }
        }
    }

    // 11. Levels.
    double peak = 0.0, sumOfSquares = 0.0;
    // Only mapped channels are measured: a shared buffer can have further channels that still hold
    // input.
    for (size_t k = 0; k < outputMap.size(); ++k)
    {
        const auto* samples = output.getReadPointer (static_cast<int> (k));
        for (int i = 0; i < L; ++i)
        {
            const auto s = static_cast<double> (samples[i]);
            peak = std::max (peak, std::abs (s));
            sumOfSquares += s * s;
        }
    }
    // The mean runs over all channels together and is 0 for a render of no samples. One stereo
    // side at a constant 1.0 beside a silent one gives a mean square of 0.5, an rms gain of about
    // 0.707.
    const auto denominator = static_cast<double> (juce::jmax (static_cast<int> (outputMap.size()), 1)) * L;
    const auto meanSquare = denominator > 0.0 ? sumOfSquares / denominator : 0.0;
    const auto peakDb = gainToDecibels (peak);
    const auto rmsDb = gainToDecibels (std::sqrt (meanSquare));

    // 12-13. Files.
    const auto channels = static_cast<int> (outputMap.size());
    if (wavPath.has_value())
        if (const auto result = writeWavFile (*wavPath, output, L, sampleRate, channels, o.bits);
            result.failed())
            return fail (result.getErrorMessage());
    // The tempo written is the one the render played at: from --bpm, the input MIDI file or the
    // default.
    if (midiPath.has_value())
        if (const auto result = writeMidiFile (*midiPath, producedEvents, playHead->bpm); result.failed())
            return fail (result.getErrorMessage());

    // 14. Report.
    const auto lengthSeconds = L / sampleRate;
    if (o.json)
    {
        // DynamicObject is reference counted; the var made for printJson takes it over and frees
        // it.
        auto* report = new juce::DynamicObject();
        report->setProperty ("out", pathOrNull (wavPath));
        report->setProperty ("midiOut", pathOrNull (midiPath));
        report->setProperty ("seconds", lengthSeconds);
        report->setProperty ("sampleRate", sampleRate);
        report->setProperty ("channels", channels);
        report->setProperty ("bits", o.bits);
        report->setProperty ("peakDb", peakDb);
        report->setProperty ("rmsDb", rmsDb);
        report->setProperty ("latencySamples", latency);
        // Counts all gathered events, including those after the end of the render; each note
        // option adds two.
        report->setProperty ("midiEventsIn", static_cast<int> (inputEvents.size()));
        report->setProperty ("midiEventsOut", static_cast<int> (producedEvents.size()));
        report->setProperty ("bpm", playHead->bpm);
        report->setProperty ("preset", pathOrNull (presetPath));
        report->setProperty ("automated", static_cast<int> (automationLanes.size()));
        printJson (juce::var (report));
        return 0;
    }

    juce::String text;
    text << "rendered " << fixedNumberText (lengthSeconds, 3) << " s at " << plainNumberText (sampleRate)
         << " Hz";
    if (latency > 0)
        text << " (latency of " << latency << " samples removed)";
    text << "\n";
    if (wavPath.has_value())
        text << "  " << wavPath->getFullPathName() << ": " << channelsText (channels) << ", " << o.bits
             << (o.bits == 32 ? "-bit float" : "-bit") << ", peak " << decibelText (peakDb) << ", rms "
             << decibelText (rmsDb) << "\n";
    if (midiPath.has_value())
        text << "  " << midiPath->getFullPathName() << ": " << static_cast<int> (producedEvents.size())
             << " MIDI events at " << fixedNumberText (playHead->bpm, 2) << " bpm\n";
    if (presetPath.has_value())
        text << "  " << presetPath->getFullPathName() << ": the preset\n";
    outputSink (text);
    return 0;
}
} // namespace qs::cli
