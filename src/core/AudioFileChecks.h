#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace qs::core
{
// Most channels an audio file may claim. The framework's WAV and AIFF readers need a whole frame
// in a block of 5760 bytes (1440 channels of 32 bits) and never finish with more.
constexpr int largestAudioFileChannels = 1024;

class OpenedFile;

// The first of the framework's basic formats that takes the file's name and decodes the opened
// file's header; none when none does. A FLAC reader sees the stream information and the frames
// alone, and only of a file whose metadata blocks end within the file and a bound.
std::unique_ptr<juce::AudioFormatReader> createBasicReader (const juce::File& name, OpenedFile& file);

// What is wrong with a reader's header for the framework to decode it whole, or empty: no
// channels, more than largestAudioFileChannels, or AIFF samples other than integers of 8, 16, 24
// or 32 bits or floats of 32 (its reader decodes nothing of other sizes, or noise). The text
// continues "the file ...", as in "it has 5000 channels, more than 1024".
juce::String audioHeaderProblem (const juce::AudioFormatReader& reader);

// An audio file opened to be read whole.
struct CheckedAudioFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 samplesHeld = 0; // what the file really holds; a header may claim more
    bool noFormat = false;       // refused because none of the formats made a reader for it
    bool tooLong = false;        // refused because its header claims more than longestSeconds
    bool notOpened = false;      // refused at the open: missing, a folder, a device, a pipe
};

// Opens a regular file with the framework's basic formats, and only when its reader decodes every
// sample its header claims. A WAV file's chunks are checked against the file's size and only its
// format and its samples reach the framework's reader, wherever they lie in the file; its sample
// forms and frame layout must be ones the reader decodes. A FLAC stream is decoded once, up to the
// samples its header claims (a tag or padding may follow), once its metadata blocks are walked by
// their headers and found to end within the file and a bound no real file needs (FLAC in an Ogg
// stream is refused as such); an AIFF file's data offset must lie within the file. The file is
// opened once (core/BoundedRead.h) and read only through that; the header must pass
// audioHeaderProblem and claim no negative length. Unless checkHeld is false (the caller then
// checks heldSamplesProblem itself), the header may not claim more samples than the file holds
// either. Fails with the reason alone, as checkRegularFile: "it is a pipe, not a file", "its "JUNK"
// chunk claims ... bytes, more than the file holds". longestSeconds above 0: a header claiming more
// is refused before any sample is decoded.
juce::Result openCheckedAudioFile (const juce::File& file, CheckedAudioFile& opened, bool checkHeld = true,
                                   double longestSeconds = 0.0);

// "its header claims 48000 samples, the file holds 100" when the file holds fewer samples than its
// header claims; otherwise empty.
juce::String heldSamplesProblem (const CheckedAudioFile& opened);
} // namespace qs::core
