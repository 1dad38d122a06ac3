#pragma once

#include "test_audio/SourceLevel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qs
{
// Synthesises test signals (noise colours, band-limited tones, sweeps, an impulse and a DC step)
// and adds them to the signal entering the chain.
class TestSignalGenerator
{
public:
    enum Type
    {
        off,
        white,
        pink,
        blue,
        brown,
        violet,
        grey,
        green,
        orange,
        black,
        velvet,
        vinyl,
        sine,
        triangle,
        saw,
        square,
        sweepLinear,
        sweepLog,
        impulse,
        step,
        numTypes
    };

    TestSignalGenerator();

    static juce::StringArray getTypeNames();
    static juce::StringArray getSweepDirectionNames();

    void attachToState (juce::AudioProcessorValueTreeState* tree);
    void prepare (double sampleRate);
    void reset();

    // Audio thread: adds the same signal to both buffers (they may be the same one). The first
    // block after a reset or a pause starts at the set gain; later gain changes glide.
    void process (float* left, float* right, int numSamples, float gainDb, float frequency) noexcept;
    // Audio thread: a block the generator sits out (switched off or set to "Off"); its level
    // reads nothing until it plays again.
    void pause() noexcept
    {
        gainRampRunning = false;
        measuredLevel.restart();
    }

    float getLevelDb() const noexcept;

    // Written by the panel; used while no tree is attached.
    std::atomic<bool> impulsePending{false};
    std::atomic<bool> stepOn{false};
    std::atomic<int> sweepDirection{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> meteringWanted{false};
    int currentType = off;
    float sweepTime = 1.0f;
    float fallbackGainDb = 0.0f;
    std::atomic<float> currentFrequency{440.0f};

private:
    struct Ramp
    {
        float current = 0.0f, target = 0.0f, step = 0.0f;
        int countdown = 0, steps = 0;
        void setTarget (float value) noexcept;
        void jumpTo (float value) noexcept;
        float next() noexcept;
    };

    float nextSample (int type) noexcept;
    float nextWhite() noexcept { return 2.0f * random.nextFloat() - 1.0f; }
    float additive (int type, float f) const noexcept;
    void advanceTonePhase (float f) noexcept;
    void advanceSweep (int direction) noexcept;
    float clicks (int generator, float h, float b) noexcept;

    double sampleRate = 44100.0;
    std::atomic<float>* typeValue = nullptr;
    std::atomic<float>* frequencyValue = nullptr;
    std::atomic<float>* gainValue = nullptr;
    std::atomic<float>* sweepTimeValue = nullptr;
    std::atomic<float>* sweepDirectionValue = nullptr;
    std::atomic<float>* wearValue = nullptr;
    juce::Random random;
    Ramp frequencyRamp, gainRamp;
    double phase = 0.0;
    double sweepPosition = 0.0;
    bool pingPongRising = true;
    bool fadingOut = false;
    double edgeFade = 1.0;
    float wear = 50.0f;
    int activeSweepDirection = 0;
    float activeSweepTime = 1.0f;

    float pinkRows[7]{};
    int pinkCounter = 0;
    float pinkSum = 0.0f;
    float previousWhite = 0.0f, brownState = 0.0f, previousDifference = 0.0f;
    float greyA = 0.0f, greyB = 0.0f, greyC = 0.0f;
    float greenBand = 0.0f, greenLow = 0.0f;
    float orangeRing[512]{};
    int orangeIndex = 0;
    int blackCounter = 0, blackInterval = 0;
    int velvetCounter = 0, velvetInterval = 0;
    float hiss = 0.0f, rumble = 0.0f;
    int clickCounter[3]{}, clickInterval[3]{};
    float clickAmplitude[3]{};
    bool gainRampRunning = false;
    SourceLevel measuredLevel;
};
} // namespace qs
