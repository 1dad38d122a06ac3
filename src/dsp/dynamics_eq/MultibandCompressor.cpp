/*
 * Runs the signal either through the master compressor alone (mode 0) or through a three-band
 * split with one compressor per band, band gains and solo, a sum, a 20 Hz high-pass and then the
 * master compressor. parameterStored turns parameter changes into atomics for the audio code; a
 * moved split just raises crossoverDirty, and the next three-band block or preparation designs the
 * coefficients. Non-finite samples found after the split or at the output are zeroed and the
 * filters and compressors reset, so that bad values do not stay in their states.
 */
#include "dsp/dynamics_eq/MultibandCompressor.h"

#include "core/LevelConversions.h"
#include "core/SampleGuards.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
// The order follows the Band enum. The names are also parts of parameter names, as in LowOutput or
// MidSolo, and of the compressors' prefixes, so changing one changes what it binds to.
const char* const bandNames[] = {"Low", "Mid", "High", "Master"};
} // namespace

MultibandCompressor::MultibandCompressor()
{
    resetsAfterSkippedBlocks = true; // filters start clean after a full fade-out
    for (auto* r : {&lowMidSplit, &midHighSplit})
    {
        r->rangeMin = 20.0f;
        r->rangeMax = 22000.0f;
    }
    for (auto& r : bandOutput)
    {
        r.rangeMin = -96.0f;
        r.rangeMax = 64.0f;
    }

    addChoice ("Mode", mode);
    enabledIndex = addEnabledSwitch();
    lowMidIndex = addContinuous ("LowMidSplit", lowMidSplit);
    midHighIndex = addContinuous ("MidHighSplit", midHighSplit);
    for (int b = 0; b < 3; ++b)
    {
        outputIndex[(size_t)b] =
            addContinuous (juce::String (bandNames[b]) + "Output", bandOutput[(size_t)b]);
        addSwitch (juce::String (bandNames[b]) + "Solo", bandSolo[(size_t)b]);
    }
}

// Detaching here, while the compressors and indices are still alive, keeps a late parameter change
// from reaching members that are already destroyed.
MultibandCompressor::~MultibandCompressor()
{
    detachFromState();
}

// The enabled switch is copied to the four compressors because mode 0 runs the master without this
// effect's own fade. Band outputs are converted from decibels once here, so processEffect just
// multiplies.
void MultibandCompressor::parameterStored (int index, float value)
{
    if (index == enabledIndex)
    {
        for (auto& c : compressors)
            c.enableFade.enabled.exchange (value > 0.5f);
        return;
    }
    if (index == lowMidIndex || index == midHighIndex)
    {
        requestCrossoverDesign();
        return;
    }
    for (int b = 0; b < 3; ++b)
        if (index == outputIndex[(size_t)b])
            bandGain[(size_t)b].exchange (decibelsToGain (value));
}

void MultibandCompressor::stateAttached()
{
    for (int b = 0; b < 4; ++b)
        compressors[(size_t)b].setState (getTree(), getPrefix() + bandNames[b]);
    requestCrossoverDesign();
}

void MultibandCompressor::requestCrossoverDesign() noexcept
{
    // Coefficients are only ever written on the audio thread (or in prepare), which takes this flag.
    crossoverDirty.store (true, std::memory_order_release);
}

// The flag is cleared before the targets are read. A split stored during the design raises it
// again and is picked up by the next call; clearing it afterwards would lose that change.
void MultibandCompressor::designCrossoverIfRequested() noexcept
{
    if (crossoverDirty.exchange (false, std::memory_order_acq_rel))
        crossover.setSplits (lowMidSplit.applyModulation (lowMidSplit.target),
                             midHighSplit.applyModulation (midHighSplit.target));
}

void MultibandCompressor::prepareEffect (double rate, int maximumBlockSize)
{
    for (auto& c : compressors)
        c.prepare (rate, maximumBlockSize);
    crossover.prepare (rate, maximumBlockSize);
    // Raised by hand because a new sample rate needs new coefficients even when neither split
    // moved.
    crossoverDirty.store (true);
    designCrossoverIfRequested();

    // A served reset prepares again on the audio thread: the shared coefficients are rewritten in
    // place there, and only the first preparation creates them.
    const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (rate, 20.0f);
    // A second-order section is stored as five coefficients. A default JUCE filter holds a shorter
    // first-order set, so the first preparation creates the object and later ones overwrite it.
    if (highPass20[0].coefficients == nullptr || highPass20[0].coefficients->coefficients.size() != 5)
        highPass20[0].coefficients = new juce::dsp::IIR::Coefficients<float> (design);
    else
        *highPass20[0].coefficients = design;
    const juce::dsp::ProcessSpec spec{rate, (juce::uint32)maximumBlockSize, 1};
    for (auto& f : highPass20)
    {
        f.coefficients = highPass20[0].coefficients;
        f.prepare (spec);
    }
    for (auto* b : {&lowBand, &midBand, &highBand})
        b->setSize (2, maximumBlockSize, false, true, false);
    resetAll();
}

void MultibandCompressor::resetEffect() noexcept
{
    crossover.reset();
    for (auto& f : highPass20)
        f.reset();
}

// Clears compressors, crossover and high-pass but leaves out the base-class part of reset(), since
// processEffect calls this in the middle of a block.
void MultibandCompressor::resetAll() noexcept
{
    for (auto& c : compressors)
        c.reset();
    resetEffect();
}

void MultibandCompressor::reset() noexcept
{
    for (auto& c : compressors)
        c.reset();
    EffectBase::reset();
}

// Mode 0 goes around the base class and its fade. The master compressor has its own enableFade,
// which parameterStored and requestFadeRestart keep informed.
void MultibandCompressor::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (mode.load (std::memory_order_relaxed) != 0)
    {
        EffectBase::processStereo (left, right, numSamples);
        return;
    }
    auto& c = compressors[master];
    if (meteringWanted.load (std::memory_order_relaxed))
        c.meteringWanted.store (true, std::memory_order_relaxed);
    // A right pointer equal to left counts as mono; otherwise the same buffer would be handed over
    // as two channels.
    if (right != nullptr && right != left)
        c.processStereo (left, right, numSamples);
    else
        c.processMono (left, numSamples);
    // In single-band mode the effect's block peaks are the master compressor's.
    inputPeak = c.inputPeak;
    outputPeak = c.outputPeak;
}

void MultibandCompressor::processMono (float* samples, int numSamples) noexcept
{
    processStereo (samples, nullptr, numSamples);
}

void MultibandCompressor::processEffect (float* left, float* right, int n) noexcept
{
    if (mode.load (std::memory_order_relaxed) == 0)
    {
        compressors[master].processStereo (left, right, n);
        return;
    }

    designCrossoverIfRequested();
    const int numChannels = right != nullptr ? 2 : 1;
    float* io[] = {left, right};
    juce::AudioBuffer<float>* bands[] = {&lowBand, &midBand, &highBand};

    for (int ch = 0; ch < numChannels; ++ch)
        crossover.split (ch, io[ch], lowBand.getWritePointer (ch), midBand.getWritePointer (ch),
                         highBand.getWritePointer (ch), n);

    bool bad = false;
    // zeroNonFinite stands before the || so that it runs on each buffer. The other way round, the
    // first bad buffer would stop the later ones from being cleaned.
    for (auto* b : bands)
        for (int ch = 0; ch < numChannels; ++ch)
            bad = zeroNonFinite (b->getWritePointer (ch), n) || bad;
    if (bad)
        resetAll();

    for (int b = 0; b < 3; ++b)
    {
        auto& c = compressors[(size_t)b];
        if (numChannels == 2)
            c.processStereo (bands[b]->getWritePointer (0), bands[b]->getWritePointer (1), n);
        else
            c.processMono (bands[b]->getWritePointer (0), n);
    }

    // With Low and High soloed, Mid gets 0 and the other two keep their bandGain. Muted bands have
    // still run through their compressors, so their envelopes are current when the solo ends.
    const bool anySolo = bandSolo[0].load() || bandSolo[1].load() || bandSolo[2].load();
    for (int b = 0; b < 3; ++b)
    {
        const float gain = anySolo && !bandSolo[(size_t)b].load() ? 0.0f : bandGain[(size_t)b].load();
        if (gain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (bands[b]->getWritePointer (ch), gain, n);
    }

    // The sum can overwrite the input because the split has already copied it into the band
    // buffers.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* lo = lowBand.getReadPointer (ch);
        const float* mi = midBand.getReadPointer (ch);
        const float* hi = highBand.getReadPointer (ch);
        auto& hp = highPass20[(size_t)ch];
        float* out = io[ch];
        for (int i = 0; i < n; ++i)
            out[i] = hp.processSample (lo[i] + mi[i] + hi[i]);
        hp.snapToZero();
    }

    if (numChannels == 2)
        compressors[master].processStereo (left, right, n);
    else
        compressors[master].processMono (left, n);

    bool badOutput = zeroNonFinite (left, n);
    if (right != nullptr)
        badOutput = zeroNonFinite (right, n) || badOutput;
    if (badOutput)
        resetAll();
}

float MultibandCompressor::getBandInputLevelDb (int band) const noexcept
{
    return gainToDecibels (compressors[(size_t)std::clamp (band, 0, 3)].inputLevel);
}

float MultibandCompressor::getBandOutputLevelDb (int band) const noexcept
{
    return gainToDecibels (compressors[(size_t)std::clamp (band, 0, 3)].outputLevel);
}

float MultibandCompressor::getLevelDb() const noexcept
{
    return gainToDecibels (compressors[master].outputLevel);
}

// In three-band mode the loudest of the three band inputs stands for the whole effect, with -96 dB
// as the lowest reading.
float MultibandCompressor::getInputLevelDb() const noexcept
{
    if (mode.load (std::memory_order_relaxed) == 0)
        return getBandInputLevelDb (master);
    float level = -96.0f;
    for (int b = 0; b < 3; ++b)
        level = std::max (level, getBandInputLevelDb (b));
    return level;
}

void MultibandCompressor::setMeteringActive (bool on) noexcept
{
    meteringEnabled.store (on);
    for (auto& c : compressors)
        c.meteringEnabled.store (on);
}

// The compressors are told as well, because in mode 0 the master's fade is the one in use.
void MultibandCompressor::requestFadeRestart() noexcept
{
    enableFade.restartRequested.exchange (true);
    for (auto& c : compressors)
        c.enableFade.restartRequested.exchange (true);
}
} // namespace qs::dsp
