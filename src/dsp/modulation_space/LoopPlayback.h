#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
constexpr int seamCapacity = 3456;
constexpr int loopDeclickSamples = 512;

// round(0.009 × rate), limited to 1..3456.
int loopFadeLength (double sampleRate) noexcept;
// 0.25, 0.5, 1, 2, 4 for indices 0..4; 1 otherwise.
double loopSpeedFactor (int speedIndex) noexcept;

// The last fade-length input samples an owner processed. Only written samples are read (fill
// counts them), so the storage starts uninitialised.
struct PreRollRing
{
    float data[2][seamCapacity];
    int capacity = seamCapacity;
    int writePosition = 0;
    int fill = 0;

    void reset (int newCapacity) noexcept;
    void write (float left, float right) noexcept;
    // As n single writes; a null right channel writes the left one into both.
    void write (const float* left, const float* right, int n) noexcept;
};

// The input that preceded a recording, oldest first and right-aligned: sample k of n lies at
// index seamCapacity − n + k. Only the count captured samples are read.
struct PreRollSnapshot
{
    float data[2][seamCapacity];
    int count = 0;
};

void capturePreRoll (const PreRollRing& ring, PreRollSnapshot& snapshot) noexcept;

// Crossfades the loop's last samples in place with the input before the recording; returns the
// baked length (0: nothing baked).
int bakeLoopSeam (juce::AudioBuffer<float>& buffer, int loopLength, const PreRollSnapshot& snapshot,
                  int fadeLength) noexcept;

// Crossfade whose curve follows the two signals' correlation: linear for identical signals,
// equal-power for uncorrelated ones. `out` may be `fadingOut` itself.
void crossfadeLoopSeam (const float* fadingOut, const float* fadingIn, float* out, int n) noexcept;

// True when the jump from sample end − 1 back to start bends the signal far more than the
// samples just inside either edge do.
bool isSeamDiscontinuous (const float* x, int start, int end) noexcept;

// The region of a loop and how its end joins its start: plain, through a seam buffer, or with
// short edge fades.
class LoopTrack
{
public:
    enum Mode
    {
        plain,
        seamBuffer,
        edgeFades
    };

    // Returns at once when every argument matches the previous call.
    void configure (const juce::AudioBuffer<float>& buffer, int available, int start, int end, int loopLength,
                    int bakedLength, const PreRollSnapshot& snapshot, int fadeLength, bool stereo,
                    int version) noexcept;
    void invalidate() noexcept { configured = false; }

    float readSample (int channel, const float* samples, long long index) const noexcept;
    float readInterpolated (int channel, const float* samples, double position) const noexcept;
    float getEdgeFadeGain (double offset, bool wrapped) const noexcept;

    int getMode() const noexcept { return mode; }
    int getFade() const noexcept { return fade; }
    int getSeamStart() const noexcept { return seamStart; }

private:
    bool configured = false;
    int key[8]{};
    int mode = plain;
    int start = 0, end = 0, length = 0, fade = 0, seamStart = 0;
    // Written by configure before they are read (seam only in seamBuffer mode).
    float seam[2][seamCapacity];
    float pre[seamCapacity];
};

// One loop: its buffer, state, recording, playback with seams and release tail, and its overview.
// State changes run under the owner's lock; the owner grows the buffer before a recording starts
// (the audio thread never allocates here).
class Loop
{
public:
    enum State
    {
        stopped = 0,
        recording = 1,
        playing = 2,
        playingBackwards = 3
    };

    // How an owner's loop differs.
    struct Rules
    {
        bool resetRegionAndSpeedWhenRecordingEnds = true; // the looper; slots reset the region at the start
        bool bringTailIntoRegionBeforeRead = false;       // the advanced looper's slots
    };

    // Under the owner's lock, inside or outside a block.
    void changeState (int newState, const PreRollRing& ring, int fadeLength, const Rules& rules) noexcept;
    // Empties the loop (prepare and clearing); the buffer keeps its size.
    void empty() noexcept;

    // A block on the audio thread, under the owner's lock: beginBlock copies the shared state and
    // the speed (and, lazily on the first sample, the region and track); the calls up to endBlock
    // work on the copies; endBlock publishes them.
    void beginBlock() noexcept;
    void endBlock() noexcept;
    // Records one sample; false when the limit is reached (nothing written).
    bool record (float left, const float* right, int limit) noexcept;
    // Adds one sample of the release tail.
    void addTail (float& left, float& right, float gain, const Rules& rules) noexcept;
    // Computes one sample of the main loop into left/right (playing states only); true when the
    // position wrapped at this sample.
    bool nextSample (float& left, float& right, float gain, bool stereo, int fadeLength) noexcept;
    // Moves the play position, handing the old one to the release tail and fading in again.
    void jumpTo (double position) noexcept;
    // The block's copies.
    int blockState() const noexcept { return now.state; }
    int blockLoopLength() const noexcept { return now.loopLength; }
    double blockPlayPosition() const noexcept { return now.playPosition; }

    // Peaks of the published samples and the generation they were read in.
    struct OverviewScan
    {
        std::uint32_t generation = 0;
        int available = 0, length = 0, columns = 0;
        std::vector<float> minima, maxima;
    };
    // Message thread: a scan, then keeping it as the overview. Samples rewritten during the scan
    // make it mixed: it is dropped, the previous peaks stay and are marked outdated (false).
    void scanOverview (int columns, OverviewScan& scan) const;
    bool keepOverview (OverviewScan& scan);
    void buildOverview (int columns);
    // The play or record position as a fraction of the region (or of the capacity while recording).
    float getPositionFraction (int capacity) const noexcept;

    juce::AudioBuffer<float> buffer;
    // Shared with the display: written under the owner's lock, read anywhere.
    std::atomic<int> state{stopped};
    std::atomic<int> recordCount{0};
    std::atomic<int> loopLength{0};
    std::atomic<int> available{0}; // also raised by a file loader's thread
    std::atomic<double> playPosition{0.0};
    std::atomic<int> speedIndex{2};
    std::atomic<float> regionStart{0.0f}, regionEnd{1.0f};
    int declickCount = 0;
    bool wrapped = false;
    int tailCount = 0, tailLength = 0;
    double tailPosition = 0.0;
    int tailDirection = 0;
    PreRollSnapshot snapshot;
    int bakedLength = 0;
    int version = 0;
    LoopTrack track;
    std::vector<float> overviewMin, overviewMax;
    int overviewColumns = 0;
    std::atomic<bool> overviewOutdated{true};
    // Raised before samples a scan may be reading are written again: a recording starts, a seam
    // is baked into the loop's end, the loop is emptied.
    std::atomic<std::uint32_t> contentGeneration{0};

private:
    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<double>::is_always_lock_free);

    // The audio thread's copies of the shared state, valid between beginBlock and endBlock.
    struct Copies
    {
        int state = stopped, recordCount = 0, loopLength = 0, available = 0;
        double playPosition = 0.0;
    };

    void beginRewrite() noexcept;
    void takeShared() noexcept;
    void publish() noexcept;
    void setAvailable (int count) noexcept;
    bool prepareMain (bool stereo, int fadeLength) noexcept;

    Copies now;
    bool inBlock = false, availableChanged = false;
    double speed = 1.0;
    bool mainReady = false, mainPlayable = false;
    int mainStart = 0, mainEnd = 0;
    OverviewScan scratch; // message thread
};
} // namespace qs::dsp
