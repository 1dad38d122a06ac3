#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/core/TransitionFade.h"
#include "dsp/dynamics_eq/BandOversampler.h"
#include "dsp/dynamics_eq/DcBlocker.h"
#include "dsp/dynamics_eq/ShaperLookupTable.h"
#include "dsp/dynamics_eq/ThreeBandCrossover.h"
#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "formula/MathFormula.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qs::dsp
{
// The tone stage's saturator: three Linkwitz-Riley bands, each oversampled and shaped by an
// algebraic sigmoid, the user's waveshaper curve and a user formula side by side, mixed with its
// clean signal, summed and freed of DC. Identifiers begin with "amp".
class MultibandSaturator : public EffectBase, private juce::ValueTree::Listener
{
public:
    static constexpr int numBands = 3;
    static constexpr int maxOversamplingIndex = 4;
    static constexpr int curveIntervals = 1024;
    static constexpr int formulaIntervals = 4096;
    static constexpr int probeSize = 64;

    MultibandSaturator();
    ~MultibandSaturator() override;

    void processStereo (float* left, float* right, int numSamples) noexcept override;
    // The oversampling latency while on, 0 while off.
    int getLatencySamples() const noexcept override;
    // The oversamplers' latency in samples (ties to even); 0 at 1x.
    int getOversamplingLatency() const noexcept;

    void setHostTempo (double bpm) noexcept override;
    void setHostTransport (double quarterNotePosition, bool playing) noexcept override;
    void setHostBeatsPerBar (int numerator, int denominator) noexcept override;

    // Oversampling factor 2^index, index 0..4; takes effect at the start of the next block.
    void setOversampling (int index) noexcept;
    int getOversamplingIndex() const noexcept { return oversamplingIndex.load (std::memory_order_relaxed); }
    void setAntiAliasing (bool on) noexcept;

    // Compiles the "amp" formula text of the state tree and hands the program to the audio thread.
    void updateFormula();

    WaveshaperCurve& getCurve() noexcept { return curve; }
    // For changes the panel makes in silence; resets the saturator before fading back in.
    TransitionFade& getTransitionFade() noexcept { return transitionFade; }
    float getLowMidCutoff() const noexcept { return crossover.getLowMidSplit(); }
    float getMidHighCutoff() const noexcept { return crossover.getMidHighSplit(); }
    // Mode of the formula shaper now: 0 silent, 1 tabulated, 2 evaluated per sample.
    int getFormulaMode() const noexcept { return slots[(size_t)activeSlot].mode; }
    // How many times the formula tables were rendered (once per prepare and per new rendering).
    int getFormulaRenderCount() const noexcept { return renderCount; }
    int getResetCount() const noexcept { return resetCount; }
    // How many times the formula was compiled and handed over.
    int getFormulaUpdateCount() const noexcept { return formulaUpdateCount; }

    // The automatic gain of a shaper output: target RMS of the probe over the output's deviation,
    // limited to [1/16, 4].
    static double automaticGain (const double* outputs, int count) noexcept;
    static float asymmetry (float v, float amount) noexcept;

    std::atomic<bool> autoGain{false};

    qs::core::SmoothedParameterValue lowMidSplit{800.0f}, midHighSplit{4000.0f};
    std::array<qs::core::SmoothedParameterValue, numBands> preAsymmetry{
        qs::core::SmoothedParameterValue{0.5f}, qs::core::SmoothedParameterValue{0.5f},
        qs::core::SmoothedParameterValue{0.5f}};
    std::array<qs::core::SmoothedParameterValue, numBands> saturation{qs::core::SmoothedParameterValue{0.0f},
                                                                      qs::core::SmoothedParameterValue{0.0f},
                                                                      qs::core::SmoothedParameterValue{0.0f}};
    std::array<qs::core::SmoothedParameterValue, numBands> wet{qs::core::SmoothedParameterValue{1.0f},
                                                               qs::core::SmoothedParameterValue{1.0f},
                                                               qs::core::SmoothedParameterValue{1.0f}};
    std::array<qs::core::SmoothedParameterValue, numBands> dry{qs::core::SmoothedParameterValue{0.0f},
                                                               qs::core::SmoothedParameterValue{0.0f},
                                                               qs::core::SmoothedParameterValue{0.0f}};
    qs::core::SmoothedParameterValue satMix{1.0f}, wsMix{0.0f}, knee{1.0f}, formulaMix{0.0f};
    std::array<qs::core::SmoothedParameterValue, 4> knobs{
        qs::core::SmoothedParameterValue{0.5f}, qs::core::SmoothedParameterValue{0.5f},
        qs::core::SmoothedParameterValue{0.5f}, qs::core::SmoothedParameterValue{0.5f}};

private:
    using Formula = qs::dsp::mathformula::CompiledFormula;

    struct FormulaSlot
    {
        int mode = 0;
        Formula program;
        std::array<float, 4> knobs{};
        ShaperLookupTable table;
    };

    struct ShaperState
    {
        ShaperLookupTable::State table;
        double previousOutput = 0.0;
    };

    // Row order of the per-sample parameter values.
    enum Row
    {
        satMixRow,
        wsMixRow,
        formulaRow,
        dryRow0,
        wetRow0 = dryRow0 + numBands,
        numRows = wetRow0 + numBands
    };

    void parameterStored (int index, float value) override;
    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    void blockFinished (float* left, float* right, int numSamples) noexcept override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    void applyPendingChange() noexcept;
    void setOversamplingIndex (int index) noexcept;
    void takePendingFormula() noexcept;
    void updateCrossovers() noexcept;
    void fillCurveTable (ShaperLookupTable& table) noexcept;
    void renderSlot (FormulaSlot& slot, const Formula& program,
                     const std::array<float, 4>& knobValues) noexcept;
    void handOverCurve (bool curveActive) noexcept;
    bool selectFormula (bool formulaAudible) noexcept;
    void computeAutoGains (int band) noexcept;
    double formulaValue (const FormulaSlot& slot, ShaperState& state, double u, int s, int factor,
                         int numSamples) noexcept;
    // Frames of BandOversampler: band b of channel c in lane 2 * b + c.
    void shapeBands (float* frames, int numChannels, int numSamples, int factor) noexcept;
    // The same when only the sigmoid is heard, both channels of a band side by side.
    void shapeSigmoid (float* frames, int numChannels, int numSamples, int factor) noexcept;
    bool knobUsed (int knob) const noexcept;

    ThreeBandCrossover crossover{0.499};
    std::array<juce::dsp::IIR::Filter<float>, 2> outputHighPass;
    std::array<juce::AudioBuffer<float>, numBands> bandBuffers;
    juce::AudioBuffer<float> rows;
    std::vector<float> frames;
    std::array<BandOversampler, maxOversamplingIndex + 1> oversamplers;
    int builtBlockSize = 0;
    std::atomic<int> oversamplingIndex{2};
    std::atomic<int> pendingIndex{-1};
    std::array<DcBlocker, numBands> stages;

    WaveshaperCurve curve;
    TransitionFade transitionFade;
    WaveshaperCurve::Points curveCopy{};
    std::array<ShaperLookupTable, 2> curveTables;
    int activeCurveTable = 0;
    bool curveCrossfade = false;
    int lastCurveVersion = 0;

    juce::SpinLock pendingLock;
    Formula pendingProgram;
    std::atomic<bool> pendingFormula{false};
    Formula audioProgram;
    bool newProgram = false;
    std::uint32_t randomState = 0x9E3779B9u;
    std::array<FormulaSlot, 2> slots;
    int activeSlot = 0;
    bool formulaCrossfade = false;
    std::array<float, 4> previousKnobs{}, currentKnobs{};

    std::array<ShaperState, numBands * 2> shaperStates{};
    std::array<float, probeSize> probe{};

    // Per block and band, for the shaping loop.
    struct BandGains
    {
        float asymmetry = 0.0f;
        double sigmoid = 1.0, curve = 1.0, curveRatio = 1.0, formula = 1.0, formulaRatio = 1.0;
    };
    std::array<BandGains, numBands> gains;
    bool curveActive = false;
    bool formulaActive = false;

    std::atomic<double> tempo{120.0};
    std::atomic<double> hostPosition{0.0};
    std::atomic<bool> hostPlaying{false};
    std::atomic<double> quarterNotesPerBar{4.0};
    double elapsedSeconds = 0.0;
    double freeBeat = 0.0;
    double blockBeat = 0.0;

    juce::AudioProcessorValueTreeState* listenedTree = nullptr;
    std::atomic<bool> antiAliasing{true};
    bool lastAutoGain = false;
    double preparedRate = 0.0;
    int formulaUpdateCount = 0;
    int autoGainIndex = -1, splitIndex0 = -1, splitIndex1 = -1;
    int renderCount = 0;
    int resetCount = 0;
};
} // namespace qs::dsp
