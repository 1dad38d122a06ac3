#pragma once

#include "dsp/core/BlockDelayLine.h"
#include "dsp/core/EffectBase.h"
#include "dsp/core/MonoScratch.h"
#include "dsp/pitch/OctaveStretchProcessor.h"
#include "dsp/pitch/PeaksShifter.h"
#include "dsp/pitch/PolyPitchCorrection.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/pitch/ResampleShifter.h"
#include "dsp/voice/MidiHeldNoteTracker.h"
#include "dsp/voice/VoiceAnalyzer.h"

#include <array>
#include <atomic>
#include <vector>

namespace qs::dsp
{
// The polyphonic notes as the panel receives them.
struct PolyNoteSnapshot
{
    int count = 0;
    std::array<PolyNote, PolyPitchCorrection::maxNotes> notes{};
};

// Pitch correction of the input stage. Mono: one tracked pitch, a correction decided once per
// analysis hop (scale, held MIDI notes or a MIDI melody; speed, amount, tolerance, capture, hold,
// natural and added vibrato, transpose) and one of four shifting engines. Poly: the polyphonic
// corrector moves every note of a chord. Mode switches cross-fade once the new mode's latency
// has passed.
class PitchCorrection : public EffectBase
{
public:
    enum Engine
    {
        peaksEngine = 0,
        psolaEngine = 1,
        resampleEngine = 2,
        smoothEngine = 3
    };
    enum Mode
    {
        mono = 0,
        poly = 1
    };

    PitchCorrection();
    ~PitchCorrection() override;

    int getLatencySamples() const noexcept override;
    int getEngineLatencySamples (int engine, int forRange) const noexcept;

    // Audio thread: the MIDI events of one sub-block, in order.
    template <typename Events> void trackMidiNotes (const Events& events) noexcept
    {
        heldNotes.processEvents (events);
    }
    const MidiHeldNoteTracker& getHeldNotes() const noexcept { return heldNotes; }

    // Message thread: false when the notes kept changing while read (the snapshot is then untouched).
    bool readPolyNotes (PolyNoteSnapshot& snapshot) const noexcept;
    int getActiveScaleMask (bool useMidi) const noexcept;

    // Panel feed, written by the audio thread.
    std::atomic<float> detectedNoteDisplay{-1.0f};
    std::atomic<int> targetNoteDisplay{-1};
    std::atomic<int> activeScaleMask{0xFFF};
    float getShiftSemitones() const noexcept { return shiftSemitones; }
    float getCorrection() const noexcept { return correction; }
    int getTargetNote() const noexcept { return targetNote; }

    qs::core::SmoothedParameterValue speed{20.0f}, amount{1.0f}, tolerance{0.0f}, captureFlat{-50.0f},
        captureSharp{50.0f}, hold{0.0f}, formant{0.0f}, natural{0.0f}, vibRate{5.5f}, vibDepth{0.0f},
        vibOnset{250.0f}, mix{1.0f}, polyLowLimit{50.0f};
    std::atomic<int> engine{0}, voiceMode{0}, midiMode{0}, transpose{0}, polyHarmonics{8};
    std::atomic<int> key{0}, scale{0}, range{0}, detector{0};
    std::array<std::atomic<int>, 12> noteOverrides{};
    std::atomic<float> referencePitch{440.0f};

private:
    void parameterStored (int index, float value) override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;

    void resetTracking() noexcept;
    void updateCorrection() noexcept;
    void prepareModeSwitch (int mode) noexcept;
    void processModeCrossfade (float* left, float* right, int numSamples) noexcept;
    void storePolySettings() noexcept;
    void processMode (int mode, float* left, float* right, int numSamples) noexcept;
    void processEngine (float* left, float* right, int numSamples) noexcept;
    int modeLatency (int mode) const noexcept;
    int clampedRange() const noexcept { return std::clamp (range.load (std::memory_order_relaxed), 0, 2); }
    int clampedEngine() const noexcept { return std::clamp (engine.load (std::memory_order_relaxed), 0, 3); }
    int clampedMode() const noexcept { return std::clamp (voiceMode.load (std::memory_order_relaxed), 0, 1); }
    static float modulated (qs::core::SmoothedParameterValue& p) noexcept
    {
        return p.applyModulation (p.target);
    }

    double fs = 44100.0;
    int blockSize = 512;
    int engineIndex = -1, voiceIndex = -1, rangeIndex = -1, enabledIndex = -1, referenceIndex = -1;

    VoiceAnalyzer analyzer;
    MidiHeldNoteTracker heldNotes;
    pitchshift::PeaksShifter peaks;
    pitchshift::OctaveStretchProcessor stretch;
    pitchshift::PsolaShifter psola;
    pitchshift::ResampleShifter resampler;
    PolyPitchCorrection polyCorrector;

    int currentEngine = -1;
    float lastSentSemitones = 0.0f;
    bool lastFormantFlag = false;
    int engineLatency = 0;
    BlockDelayLine dryLine;
    std::vector<float> dryScratch, mixGains, tempLeft, tempRight;
    MonoScratch monoRight;

    int currentMode = mono, targetMode = mono;
    bool switching = false;
    int switchCountdown = 0, switchCount = 0, switchLength = 960;

    // Correction state.
    int targetNote = -1;
    float noteTime = 0.0f, correction = 0.0f, smoothedNote = -1.0f;
    double vibratoPhase = 0.0;
    float periodSamples = 0.0f, shiftSemitones = 0.0f;
};
} // namespace qs::dsp
