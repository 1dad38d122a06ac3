/*
 * Splits the signal into three bands, saturates each at the chosen oversampling factor and sums
 * them through a 20 Hz high-pass. A wet band mixes up to three shapers: a square-root sigmoid, a
 * curve read from a table and a user formula; processEffect takes shapeSigmoid when just the
 * sigmoid is heard, else shapeBands. A new curve or formula is prepared in the idle one of two
 * tables or slots, blended in over one block if audible, and becomes active at the block's end.
 * Settings cross to the audio code through atomics, formulas through a spin lock that the audio
 * side does not wait for.
 */
#include "dsp/dynamics_eq/MultibandSaturator.h"

#include "formula/FormulaState.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qs::dsp
{
namespace
{
namespace mf = qs::dsp::mathformula;

// Variables a shaper formula may not read: lfo, step, key, env, note, vel and age.
constexpr std::uint16_t forbiddenVariables = 0x0078 | 0x0E00;
// t, beat, bar and y make a formula depend on more than its input.
constexpr std::uint16_t perSampleVariables = 0x0001 | 0x0002 | 0x0004 | 0x0100;

// Written as a negated equality so that NaN counts as non-zero and the row is treated as audible.
bool anyNonZero (const float* row, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (!(row[i] == 0.0f))
            return true;
    return false;
}

double finiteOrZero (double v) noexcept
{
    return std::isfinite (v) ? v : 0.0;
}

using Floats = float __attribute__ ((vector_size (16)));
using FloatMask = int __attribute__ ((vector_size (16)));
using Doubles = double __attribute__ ((vector_size (16)));
using Floats2 = float __attribute__ ((vector_size (8)));

Doubles squareRoot (Doubles v) noexcept
{
#if defined(__SSE2__)
    return (Doubles)_mm_sqrt_pd ((__m128d)v);
#else
    return Doubles{std::sqrt (v[0]), std::sqrt (v[1])};
#endif
}

// Each lane rounded to a float, as a float member keeps it.
Doubles roundedToFloat (Doubles v) noexcept
{
    // shapeBands keeps the previous driven sample as a float. Rounding the same way here lets a
    // block from either path continue from the same value.
    return __builtin_convertvector(__builtin_convertvector(v, Floats2), Doubles);
}

// Two floats from p as doubles, and back rounded to floats.
Doubles widen (const float* p) noexcept
{
    return Doubles{(double)p[0], (double)p[1]};
}

void narrow (float* p, Doubles v) noexcept
{
    p[0] = (float)v[0];
    p[1] = (float)v[1];
}

// The high-pass of DcBlocker on both channels at once.
struct HighPassPair
{
    // Adding a scalar to Doubles{} puts it in both lanes. The states are copies, so the filter's
    // progress is lost unless store() is called after the last sample.
    HighPassPair (const DcBlocker::Coefficients& c, DcBlocker::State& left, DcBlocker::State& right) noexcept
        : b0 (Doubles{} + c.b0), b1 (Doubles{} + c.b1), b2 (Doubles{} + c.b2), a1 (Doubles{} + c.a1),
          a2 (Doubles{} + c.a2), s0{left[0], right[0]}, s1{left[1], right[1]}
    {
    }

    Doubles process (Doubles x) noexcept
    {
        // Transposed direct form II. The output uses s0 from the previous sample, and s0 has to be
        // updated before s1 because it needs the old s1.
        const Doubles y = (b0 * x) + s0;
        s0 = (b1 * x) - (a1 * y) + s1;
        s1 = (b2 * x) - (a2 * y);
        return y;
    }

    void store (DcBlocker::State& left, DcBlocker::State& right, int numChannels) const noexcept
    {
        // With one channel the right lane is dropped and the right channel's stored state stays as
        // it was.
        left = {s0[0], s1[0]};
        if (numChannels > 1)
            right = {s0[1], s1[1]};
    }

    Doubles b0, b1, b2, a1, a2, s0, s1;
};
} // namespace

MultibandSaturator::MultibandSaturator() : EffectBase ("amp")
{
    splitIndex0 = addContinuous ("LowMidSplit", lowMidSplit);
    splitIndex1 = addContinuous ("MidHighSplit", midHighSplit);
    const char* bandNames[numBands] = {"Low", "Mid", "High"};
    for (int b = 0; b < numBands; ++b)
    {
        const juce::String band = bandNames[b];
        addContinuous (band + "PreAsymmetry", preAsymmetry[(size_t)b]);
        addContinuous (band + "Saturation", saturation[(size_t)b]);
        addContinuous (band + "Wet", wet[(size_t)b]);
        addContinuous (band + "Dry", dry[(size_t)b]);
        preAsymmetry[(size_t)b].setRange (-1.0f, 1.0f);
        saturation[(size_t)b].setRange (0.0f, 99.0f);
    }
    addContinuous ("SatMix", satMix);
    addContinuous ("WsMix", wsMix);
    addContinuous ("B", knee);
    addContinuous ("Formula", formulaMix);
    const char* knobNames[4] = {"FormulaA", "FormulaB", "FormulaC", "FormulaD"};
    for (int k = 0; k < 4; ++k)
        addContinuous (knobNames[k], knobs[(size_t)k]);
    addEnabledSwitch();
    autoGainIndex = addSwitch ("AutoGain", autoGain);

    lowMidSplit.setRange (20.0f, 22000.0f);
    midHighSplit.setRange (20.0f, 22000.0f);
    knee.setRange (0.01f, 99.0f);
    guardsNonFinite = true;

    // The tables are sized once here, so fillCurveTable and renderSlot can later refill them
    // during processing.
    for (auto& table : curveTables)
        table.configure (1.0, curveIntervals);
    lastCurveVersion = curve.copyPublished (curveCopy.data());
    fillCurveTable (curveTables[(size_t)activeCurveTable]);
    for (auto& slot : slots)
    {
        slot.program.clear();
        slot.table.configure (1.0, formulaIntervals);
    }
    pendingProgram.clear();
    audioProgram.clear();
    // One sine cycle with a peak of 0.25, taken at the middle of each step. Its RMS is 0.25 / sqrt
    // (2), about 0.1768, which is the level automaticGain aims for.
    for (int k = 0; k < probeSize; ++k)
        probe[(size_t)k] = 0.25f * std::sin (((float)k + 0.5f) * 6.2831855f / (float)probeSize);
    transitionFade.setAudioThreadAction ([this] { reset(); });
}

// The tree may outlive this object, so the listener must be removed before it goes.
MultibandSaturator::~MultibandSaturator()
{
    if (listenedTree != nullptr)
        listenedTree->state.removeListener (this);
}

// Scales one half-wave and leaves the other. An amount of 0.3 turns -0.5 into -0.35 and keeps 0.5;
// an amount of -0.3 turns 0.5 into 0.35 and keeps -0.5. shapeSigmoid carries its own vector form
// of this rule, so the two must change together.
float MultibandSaturator::asymmetry (float v, float amount) noexcept
{
    if (amount >= 0.0f && v < 0.0f)
        return v * (1.0f - amount);
    if (amount < 0.0f && v >= 0.0f)
        return v * (1.0f + amount);
    return v;
}

// Returns the gain that brings the outputs' standard deviation to the probe's RMS. The mean is
// taken off, so an offset caused by asymmetry does not count as level. A deviation of 0.3536 gives
// a gain of about 0.5.
double MultibandSaturator::automaticGain (const double* outputs, int count) noexcept
{
    double sum = 0.0, squares = 0.0;
    for (int k = 0; k < count; ++k)
    {
        sum += outputs[k];
        squares += outputs[k] * outputs[k];
    }
    const double mean = sum / count;
    // Rounding can make the variance of nearly constant outputs slightly negative, hence the limit
    // at 0 before the root.
    const double sigma = std::sqrt (std::max (0.0, squares / count - mean * mean));
    // A constant output has no level to match and would divide by zero, so it gets the upper limit
    // of the range.
    if (!(sigma > 0.0))
        return 4.0;
    return std::clamp (0.17677669529663687 / sigma, 0.0625, 4.0);
}

void MultibandSaturator::parameterStored (int index, float value)
{
    if (index != autoGainIndex)
        return;
    const bool on = value > 0.5f;
    // The output dips to the dry signal and back across the gain jump (not while binding).
    if (on != lastAutoGain && getMaximumBlockSize() > 0)
        enableFade.restartRequested.store (true);
    // Updated while binding too, so that the next change is compared with the bound value and not
    // with the initial one.
    lastAutoGain = on;
}

// Takes the listener off the old tree before adding it to the new one, so repeated binding leaves
// one registration at most. Trees without formula parameters for this prefix are not listened to.
void MultibandSaturator::stateAttached()
{
    if (listenedTree != nullptr)
        listenedTree->state.removeListener (this);
    listenedTree = nullptr;
    auto* parameterTree = getTree();
    if (parameterTree != nullptr && mf::hasFormulaParameters (*parameterTree, getPrefix()))
    {
        listenedTree = parameterTree;
        parameterTree->state.addListener (this);
    }
    updateFormula();
}

// The prefix test skips formula nodes in the same tree that belong to other prefixes.
void MultibandSaturator::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (property == mf::formulaIds::text && node.hasType (mf::formulaIds::mathFormula) &&
        node[mf::formulaIds::prefix].toString() == getPrefix())
        updateFormula();
}

void MultibandSaturator::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (mf::formulaIds::mathFormula))
        updateFormula();
}

void MultibandSaturator::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (mf::formulaIds::mathFormula))
        updateFormula();
}

// The whole state was replaced, so the text is read again without looking for a particular node.
void MultibandSaturator::valueTreeRedirected (juce::ValueTree&)
{
    updateFormula();
}

// An empty text, a failed check or a forbidden variable hands over a cleared program, so the
// previous formula does not keep running. Text is read and compiled before the lock is taken,
// which is then held just for the copy.
void MultibandSaturator::updateFormula()
{
    auto* parameterTree = getTree();
    if (parameterTree == nullptr)
        return;
    ++formulaUpdateCount;
    Formula candidate;
    candidate.clear();
    if (mf::hasFormulaParameters (*parameterTree, getPrefix()))
    {
        const auto text = mf::getFormulaText (parameterTree->state, getPrefix()).trim();
        if (text.isNotEmpty())
        {
            Formula compiled;
            compiled.clear();
            if (mf::checkFormula (text, compiled).ok && (compiled.variableMask & forbiddenVariables) == 0)
                candidate = compiled;
        }
    }
    const juce::SpinLock::ScopedLockType lock (pendingLock);
    pendingProgram = candidate;
    // Set while the lock is held, so the flag and the program it announces belong together.
    pendingFormula.store (true, std::memory_order_release);
}

// tryEnter does not wait. If updateFormula holds the lock, the flag stays set and a later block
// tries again.
void MultibandSaturator::takePendingFormula() noexcept
{
    if (!pendingFormula.load (std::memory_order_acquire) || !pendingLock.tryEnter())
        return;
    audioProgram = pendingProgram;
    // Cleared inside the lock: a newer program can be stored only after the release and then sets
    // the flag again.
    pendingFormula.store (false, std::memory_order_relaxed);
    newProgram = true;
    pendingLock.exit();
}

void MultibandSaturator::setOversampling (int index) noexcept
{
    // The latest request holds, also one back to the current factor.
    pendingIndex.store (std::clamp (index, 0, maxOversamplingIndex), std::memory_order_release);
}

void MultibandSaturator::setAntiAliasing (bool on) noexcept
{
    antiAliasing.store (on, std::memory_order_relaxed);
}

// A tempo of 0 or less is ignored and the last valid one stays in use.
void MultibandSaturator::setHostTempo (double bpm) noexcept
{
    if (bpm > 0.0)
        tempo.store (bpm, std::memory_order_relaxed);
}

void MultibandSaturator::setHostTransport (double quarterNotePosition, bool playing) noexcept
{
    hostPosition.store (quarterNotePosition, std::memory_order_relaxed);
    hostPlaying.store (playing, std::memory_order_relaxed);
}

// 6/8 gives 6 * 4.0 / 8 = 3 quarter notes per bar. Zero or negative parts are refused, which also
// keeps the bar variable from dividing by 0.
void MultibandSaturator::setHostBeatsPerBar (int numerator, int denominator) noexcept
{
    if (numerator > 0 && denominator > 0)
        quarterNotesPerBar.store (numerator * 4.0 / denominator, std::memory_order_relaxed);
}

int MultibandSaturator::getLatencySamples() const noexcept
{
    return isEnabled() ? getOversamplingLatency() : 0;
}

int MultibandSaturator::getOversamplingLatency() const noexcept
{
    const int index = oversamplingIndex.load (std::memory_order_relaxed);
    if (index == 0)
        return 0;
    return (int)std::nearbyint (oversamplers[(size_t)index].getLatencyInSamples());
}

// Splits are held just below half the sample rate: at 32000 Hz the limit is 15968 Hz. Both values
// are rounded to float before the comparison with the crossover's, so unchanged settings do not
// cause a new design in each block.
void MultibandSaturator::updateCrossovers() noexcept
{
    const double top = 0.499 * getSampleRate();
    const float lowMid =
        (float)std::min (top, (double)lowMidSplit.applyModulation (lowMidSplit.target.load()));
    const float midHigh =
        (float)std::min (top, (double)midHighSplit.applyModulation (midHighSplit.target.load()));
    if (lowMid != crossover.getLowMidSplit() || midHigh != crossover.getMidHighSplit())
        crossover.setSplits (lowMid, midHigh);
}

void MultibandSaturator::prepareEffect (double rate, int maximumBlockSize)
{
    // A prepare at the same rate and block size is the chain's reset: it allocates nothing.
    const bool newRate = rate != preparedRate;
    crossover.prepare (rate, maximumBlockSize);
    updateCrossovers();
    if (newRate)
    {
        auto coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, 20.0f);
        // One coefficient object serves both channels; each filter keeps its own state.
        for (auto& f : outputHighPass)
            f.coefficients = coefficients;
        for (auto& stage : stages)
            stage.prepare (rate);
        preparedRate = rate;
    }
    for (auto& f : outputHighPass)
        f.reset();

    if (maximumBlockSize != builtBlockSize)
    {
        // Each factor is built here, so applyPendingChange can switch during processing by
        // changing the index.
        for (int index = 0; index <= maxOversamplingIndex; ++index)
            oversamplers[(size_t)index].prepare (index, maximumBlockSize);
        frames.assign ((size_t)std::max (1, maximumBlockSize) * BandOversampler::lanes, 0.0f);
        builtBlockSize = maximumBlockSize;
    }
    // Has to follow stage.prepare, which was given the base rate: the shaper stages run at the
    // oversampled rate.
    setOversamplingIndex (oversamplingIndex.load (std::memory_order_relaxed));

    for (auto& buffer : bandBuffers)
        buffer.setSize (2, maximumBlockSize, false, false, true);
    rows.setSize (numRows, maximumBlockSize, false, false, true);

    shaperStates.fill ({});
    elapsedSeconds = 0.0;
    freeBeat = 0.0;

    lastCurveVersion = curve.copyPublished (curveCopy.data());
    // Filled straight into the active table, with the blend switched off, because there is no
    // running signal to blend from.
    fillCurveTable (curveTables[(size_t)activeCurveTable]);
    curveCrossfade = false;

    takePendingFormula();
    for (int k = 0; k < 4; ++k)
        currentKnobs[(size_t)k] = knobs[(size_t)k].applyModulation (knobs[(size_t)k].target.load());
    // Equal start and end values make the knob ramp of formulaValue flat until a knob moves.
    previousKnobs = currentKnobs;
    renderSlot (slots[(size_t)activeSlot], audioProgram, currentKnobs);
    newProgram = false;
    formulaCrossfade = false;
}

void MultibandSaturator::setOversamplingIndex (int index) noexcept
{
    index = std::clamp (index, 0, maxOversamplingIndex);
    // The factor is a power of two: index 1 at 48000 Hz runs the stages at 96000 Hz.
    const double rate = getSampleRate() * (double)(1 << index);
    for (auto& stage : stages)
        stage.setSampleRate (rate);
}

void MultibandSaturator::applyPendingChange() noexcept
{
    // The exchange takes the request and leaves -1, meaning none, so each request is handled once
    // and one arriving later is kept for the next block.
    const int pending = pendingIndex.exchange (-1, std::memory_order_acq_rel);
    if (pending < 0 || pending == oversamplingIndex.load (std::memory_order_relaxed))
        return;
    oversamplingIndex.store (pending, std::memory_order_relaxed);
    // Before the first preparation storing the index is enough, since prepareEffect reads it.
    // Afterwards the stages need the new rate, and reset() clears states that belong to the old
    // one.
    if (getMaximumBlockSize() > 0)
    {
        setOversamplingIndex (pending);
        reset();
    }
}

void MultibandSaturator::resetEffect() noexcept
{
    crossover.reset();
    for (auto& f : outputHighPass)
        f.reset();
    const int index = oversamplingIndex.load (std::memory_order_relaxed);
    oversamplers[(size_t)index].reset();
    for (auto& stage : stages)
        stage.reset();
    shaperStates.fill ({});
    // The listed mixes jump to their targets, so the cleared signal path does not start with the
    // rest of an old glide.
    for (auto* reader : {&wet[0], &wet[1], &wet[2], &satMix, &wsMix, &formulaMix})
        reader->snapToTarget();
    ++resetCount;
}

void MultibandSaturator::processStereo (float* left, float* right, int numSamples) noexcept
{
    // Runs before the base class handles the block, so the oversampling factor stays the same
    // throughout processEffect.
    applyPendingChange();
    takePendingFormula();
    EffectBase::processStereo (left, right, numSamples);
}

void MultibandSaturator::blockFinished (float* left, float* right, int numSamples) noexcept
{
    transitionFade.process (left, numSamples, right);
}

// Reads the 1025-point curve at the nearest point: x = -1 takes point 0, x = 0 point 512 and x =
// 0.5 point 768. Non-finite points become 0 so that they cannot reach the output.
void MultibandSaturator::fillCurveTable (ShaperLookupTable& table) noexcept
{
    const double step = table.getStep();
    for (int i = 0; i <= table.getCount(); ++i)
    {
        const double x = i * step - 1.0;
        const int j = std::clamp ((int)std::nearbyint ((x + 1.0) * 0.5 * 1024.0), 0, 1024);
        table.values[(size_t)i] = finiteOrZero (curveCopy[(size_t)j]);
    }
    table.finalize();
}

// Prepares a slot and picks its mode: 0 is silent, 1 reads a table over -1 to 1, 2 evaluates the
// program for each sample. The knob values are stored with the slot because a table is valid for
// those values alone, which selectFormula checks.
void MultibandSaturator::renderSlot (FormulaSlot& slot, const Formula& program,
                                     const std::array<float, 4>& knobValues) noexcept
{
    ++renderCount;
    slot.program = program;
    slot.knobs = knobValues;
    if (program.valid == 0)
    {
        slot.mode = 0;
        return;
    }
    // A table maps one input to one output, so a formula using random numbers, time, position or
    // its own last output cannot be held in one.
    if (program.usesRandom != 0 || (program.variableMask & perSampleVariables) != 0)
    {
        slot.mode = 2;
        return;
    }
    mf::FormulaInputs inputs;
    for (int k = 0; k < 4; ++k)
        inputs.values[mf::varA + k] = knobValues[(size_t)k];
    // A separate random state, so rendering leaves the randomState of the running formula
    // untouched.
    std::uint32_t privateRandom = 1;
    const double step = slot.table.getStep();
    for (int i = 0; i <= slot.table.getCount(); ++i)
    {
        inputs.values[mf::varX] = i * step - 1.0;
        const double y = mf::evaluate (program, inputs, privateRandom);
        slot.table.values[(size_t)i] = std::isfinite (y) ? std::clamp (y, -16.0, 16.0) : 0.0;
    }
    slot.table.finalize();
    // A table found rough over more than 2 percent is not used; the program is evaluated directly
    // instead.
    slot.mode = slot.table.getRoughFraction() <= 0.02 ? 1 : 2;
}

// The variable mask has one bit per variable index, and the four knobs follow one another from
// varA.
bool MultibandSaturator::knobUsed (int knob) const noexcept
{
    return (audioProgram.variableMask & (1u << (mf::varA + knob))) != 0;
}

// Takes a newly published curve into the idle table. If the curve is not heard, the tables swap at
// once; if it is, both play through this block and processEffect swaps them at its end.
void MultibandSaturator::handOverCurve (bool active) noexcept
{
    curveCrossfade = false;
    if (curve.getVersion() == lastCurveVersion)
        return;
    int read = 0;
    if (!curve.tryCopyPublished (curveCopy.data(), read))
        return; // busy: a later block takes it
    fillCurveTable (curveTables[(size_t)(1 - activeCurveTable)]);
    // Stores the version that was really copied. Asking for the current version again could skip a
    // curve published in between.
    lastCurveVersion = read;
    if (active)
        curveCrossfade = true;
    else
        activeCurveTable = 1 - activeCurveTable;
}

// Decides whether a new program or moved knobs need rendering. A moved knob matters only in mode
// 1, where its value is baked into the table; mode 2 reads the knobs as it runs. Knobs that the
// formula does not use are ignored.
bool MultibandSaturator::selectFormula (bool formulaAudible) noexcept
{
    formulaCrossfade = false;
    auto& active = slots[(size_t)activeSlot];
    bool needed = newProgram;
    if (!needed && active.mode == 1)
        for (int k = 0; k < 4; ++k)
            if (knobUsed (k) && currentKnobs[(size_t)k] != active.knobs[(size_t)k])
                needed = true;
    if (!needed)
        return false;
    // newProgram stays set on this return, so the rendering is put off and not lost.
    if (!formulaAudible && formulaMix.applyModulation (formulaMix.target.load()) == 0.0f)
        return false; // rendered once it can be heard
    renderSlot (slots[(size_t)(1 - activeSlot)], audioProgram, currentKnobs);
    newProgram = false;
    // Blending is needed just when the old slot is sounding. From silence the new slot can take
    // over at once.
    if (formulaAudible && active.mode != 0)
        formulaCrossfade = true;
    else
        activeSlot = 1 - activeSlot;
    return true;
}

// Measures the probe through each shaper in use and stores the gains that level them. Needs this
// block's drive, knee and asymmetry as well as the active flags and tables, so it runs after they
// are set.
void MultibandSaturator::computeAutoGains (int band) noexcept
{
    auto& g = gains[(size_t)band];
    const auto& stage = stages[(size_t)band];
    const double m = stage.makeUp;
    g.sigmoid = 1.0;
    // The curve and the formula start from the make-up gain, while the sigmoid starts from 1,
    // because the shaping loops multiply make-up into the sigmoid alone.
    g.curve = m;
    g.curveRatio = 1.0;
    g.formula = m;
    g.formulaRatio = 1.0;
    if (!autoGain.load (std::memory_order_relaxed))
        return;

    std::array<double, probeSize> driven{}, out{};
    for (int k = 0; k < probeSize; ++k)
        driven[(size_t)k] = (double)(asymmetry (probe[(size_t)k], g.asymmetry) * stage.drive);

    for (int k = 0; k < probeSize; ++k)
    {
        const double v = driven[(size_t)k];
        // Make-up is part of the measured output, as it is in the shaping loops, so the resulting
        // gain comes on top of it.
        out[(size_t)k] = m * v / std::sqrt (v * v + stage.knee);
    }
    g.sigmoid = automaticGain (out.data(), probeSize);

    const auto tableGain = [&] (const ShaperLookupTable& table)
    {
        for (int k = 0; k < probeSize; ++k)
            out[(size_t)k] = table.lookup (driven[(size_t)k]);
        return automaticGain (out.data(), probeSize);
    };
    if (curveActive)
    {
        g.curve = tableGain (curveTables[(size_t)activeCurveTable]);
        // The blended value is later multiplied by the active table's gain, so the incoming one is
        // stored as a ratio. With gains 2 and 3 the ratio is 1.5, and 1.5 * 2 gives the incoming
        // table its own 3.
        if (curveCrossfade)
            g.curveRatio = tableGain (curveTables[(size_t)(1 - activeCurveTable)]) / g.curve;
    }
    if (formulaActive)
    {
        // A slot in mode 2 has no table to probe and keeps the make-up gain.
        const auto slotGain = [&] (const FormulaSlot& slot)
        { return slot.mode == 1 ? tableGain (slot.table) : m; };
        g.formula = slotGain (slots[(size_t)activeSlot]);
        if (formulaCrossfade)
            g.formulaRatio = slotGain (slots[(size_t)(1 - activeSlot)]) / g.formula;
    }
}

// Gives one shaper output for the driven input u. s counts oversampled steps within the block
// while numSamples counts base-rate samples, so the block has factor * numSamples steps.
double MultibandSaturator::formulaValue (const FormulaSlot& slot, ShaperState& state, double u, int s,
                                         int factor, int numSamples) noexcept
{
    const bool antiAliasing0 = stages[0].antiAliasing;
    if (slot.mode == 0)
        return 0.0;
    if (slot.mode == 1)
        return slot.table.process (antiAliasing0, state.table, u);

    // With anti-aliasing on, the program sees the midpoint between the previous and the current
    // input. Without a previous input after a reset, u is used as it is.
    double v = u;
    if (antiAliasing0 && state.table.hasPrevious)
        v = (u + state.table.previousInput) * 0.5;
    // Same input range as the rendered table covers.
    v = std::clamp (v, -1.0, 1.0);
    const double seconds = (double)s / (getSampleRate() * factor);
    // Runs up to exactly 1 at the last step: with factor 2 and 64 samples it goes from 1/128 to
    // 128/128. The knobs therefore reach their new values at the block's end without a step into
    // the next one.
    const double ramp = (double)(s + 1) / ((double)factor * numSamples);
    mf::FormulaInputs inputs;
    inputs.values[mf::varT] = elapsedSeconds + seconds;
    const double beat = blockBeat + seconds * tempo.load (std::memory_order_relaxed) / 60.0;
    inputs.values[mf::varBeat] = beat;
    inputs.values[mf::varBar] = beat / quarterNotesPerBar.load (std::memory_order_relaxed);
    inputs.values[mf::varX] = v;
    inputs.values[mf::varY] = state.previousOutput;
    for (int k = 0; k < 4; ++k)
        inputs.values[mf::varA + k] =
            previousKnobs[(size_t)k] + (currentKnobs[(size_t)k] - previousKnobs[(size_t)k]) * ramp;
    // The same limit of 16 that renderSlot puts on table values, so both modes share one range.
    return std::clamp (mf::evaluate (slot.program, inputs, randomState), -16.0, 16.0);
}

// The general path, one sample at a time, for blocks in which the curve or the formula is heard.
// Frames are processed in place, and numSamples is already multiplied by the factor.
void MultibandSaturator::shapeBands (float* bandFrames, int numChannels, int numSamples, int factor) noexcept
{
    const int baseSamples = numSamples / factor;
    const bool antiAliasing0 = stages[0].antiAliasing;
    const float* satRow = rows.getReadPointer (satMixRow);
    const float* curveRow = rows.getReadPointer (wsMixRow);
    const float* formulaWeights = rows.getReadPointer (formulaRow);
    auto& curveTable = curveTables[(size_t)activeCurveTable];
    auto& otherCurveTable = curveTables[(size_t)(1 - activeCurveTable)];
    auto& slot = slots[(size_t)activeSlot];
    auto& otherSlot = slots[(size_t)(1 - activeSlot)];

    for (int c = 0; c < numChannels; ++c)
        for (int s = 0; s < numSamples; ++s)
        {
            // The gain rows hold one value per base-rate sample: at factor 4, steps 4 to 7 read
            // entry 1.
            const int n = s / factor;
            const double ramp = (double)(s + 1) / ((double)factor * baseSamples);
            for (int b = 0; b < numBands; ++b)
            {
                auto& stage = stages[(size_t)b];
                const auto& g = gains[(size_t)b];
                auto& state = shaperStates[(size_t)(b * 2 + c)];
                // A frame holds left and right of Low, then Mid, then High, so the right channel
                // of Mid is lane 3.
                float* sample = bandFrames + s * BandOversampler::lanes + 2 * b + c;
                const float x = *sample;
                const float a = asymmetry (x, g.asymmetry);
                // The sigmoid gets the high-passed signal, whereas the curve and the formula get
                // u, which is driven without that filter.
                const double d = stage.wetHighPass (c, a) * stage.drive;
                const double kneeValue = stage.knee;
                double sig;
                if (stage.antiAliasing)
                {
                    const double q = stage.previousDriven[(size_t)c];
                    // The mean of x / sqrt (x * x + knee) between the previous and the current
                    // input, which softens aliasing. This form has no division by d - q, so equal
                    // inputs need no special case: for q = d it gives d / sqrt (d * d + knee).
                    sig = (q + d) / (std::sqrt (d * d + kneeValue) + std::sqrt (q * q + kneeValue));
                    stage.previousDriven[(size_t)c] = (float)d;
                }
                else
                {
                    sig = d / std::sqrt (d * d + kneeValue);
                }
                double wetValue = sig * stage.makeUp * g.sigmoid * satRow[n];
                const double u = (double)a * stage.drive;

                if (curveActive)
                {
                    double e = curveTable.process (antiAliasing0, state.table, u);
                    if (curveCrossfade)
                        e += (g.curveRatio * otherCurveTable.process (antiAliasing0, state.table, u) - e) *
                             ramp;
                    wetValue += e * g.curve * curveRow[n];
                }
                if (formulaActive)
                {
                    double f = formulaValue (slot, state, u, s, factor, baseSamples);
                    if (formulaCrossfade)
                        f += (g.formulaRatio * formulaValue (otherSlot, state, u, s, factor, baseSamples) -
                              f) *
                             ramp;
                    // The blended value is what the formula reads as y in the next step, so
                    // feedback continues smoothly while two programs overlap.
                    state.previousOutput = f;
                    wetValue += f * g.formula * formulaWeights[n];
                }
                // Written after the shapers have run, because the curve, the formula and their
                // blend partners read the same previous input.
                state.table.previousInput = u;
                state.table.hasPrevious = true;

                // Uses x from before the asymmetry, read before the frame is overwritten with the
                // mix.
                const double dryValue = stage.dryHighPass (c, x);
                *sample = (float)(dryValue * rows.getReadPointer (dryRow0 + b)[n] +
                                  wetValue * rows.getReadPointer (wetRow0 + b)[n]);
            }
        }
}

// The same calculation as shapeBands with curve and formula off, done for two channels at once
// with the states in locals. A change to the sigmoid, the asymmetry or the mix has to be made in
// both methods, or the sound changes when a block switches path.
void MultibandSaturator::shapeSigmoid (float* bandFrames, int numChannels, int numSamples,
                                       int factor) noexcept
{
    constexpr int lanes = BandOversampler::lanes;
    const float* satRow = rows.getReadPointer (satMixRow);
    std::array<const float*, numBands> dryRows{}, wetRows{};
    std::array<HighPassPair, numBands> wetPasses{
        HighPassPair{stages[0].getCoefficients(), stages[0].wetState (0), stages[0].wetState (1)},
        HighPassPair{stages[1].getCoefficients(), stages[1].wetState (0), stages[1].wetState (1)},
        HighPassPair{stages[2].getCoefficients(), stages[2].wetState (0), stages[2].wetState (1)}};
    std::array<HighPassPair, numBands> dryPasses{
        HighPassPair{stages[0].getCoefficients(), stages[0].dryState (0), stages[0].dryState (1)},
        HighPassPair{stages[1].getCoefficients(), stages[1].dryState (0), stages[1].dryState (1)},
        HighPassPair{stages[2].getCoefficients(), stages[2].dryState (0), stages[2].dryState (1)}};
    std::array<Doubles, numBands> drive{}, kneeValues{}, makeUp{}, sigmoidGain{}, previous{};
    // asymmetry (): lanes of a band scaled below 0 for an amount from 0 up, from 0 up below 0.
    Floats scale[2], belowZero[2];
    for (int b = 0; b < numBands; ++b)
    {
        const auto& stage = stages[(size_t)b];
        const float amount = gains[(size_t)b].asymmetry;
        for (int lane = 2 * b; lane < 2 * b + 2; ++lane)
        {
            // The eight lanes of a frame lie in two vectors of four: High has lanes 4 and 5, which
            // are elements 0 and 1 of the second vector.
            scale[lane / 4][lane % 4] = amount >= 0.0f ? 1.0f - amount : 1.0f + amount;
            belowZero[lane / 4][lane % 4] = amount >= 0.0f ? 1.0f : 0.0f;
        }
        drive[(size_t)b] = Doubles{} + (double)stage.drive;
        kneeValues[(size_t)b] = Doubles{} + (double)stage.knee;
        makeUp[(size_t)b] = Doubles{} + (double)stage.makeUp;
        sigmoidGain[(size_t)b] = Doubles{} + gains[(size_t)b].sigmoid;
        previous[(size_t)b] = Doubles{(double)stage.previousDriven[0], (double)stage.previousDriven[1]};
        dryRows[(size_t)b] = rows.getReadPointer (dryRow0 + b);
        wetRows[(size_t)b] = rows.getReadPointer (wetRow0 + b);
    }
    // The two unused lanes get a factor of 1, so they pass through unchanged.
    scale[1][2] = scale[1][3] = 1.0f;
    belowZero[1][2] = belowZero[1][3] = 0.0f;
    const FloatMask useBelow[2] = {belowZero[0] != 0.0f, belowZero[1] != 0.0f};
    const bool antiAliasingOn = stages[0].antiAliasing;
    const Floats zero{};

    float shaped[lanes]{};
    for (int s = 0; s < numSamples; ++s)
    {
        const int n = s / factor;
        float* frame = bandFrames + s * lanes;
        for (int half = 0; half < 2; ++half)
        {
            Floats x;
            __builtin_memcpy (&x, frame + 4 * half, sizeof (x));
            // Picks x < 0 in lanes where the negative half is scaled and x >= 0 in the others. NaN
            // fails both tests and stays unscaled, as it does in asymmetry().
            const FloatMask scaled = (useBelow[half] & (x < zero)) | (~useBelow[half] & (x >= zero));
            const Floats a = scaled ? x * scale[half] : x;
            __builtin_memcpy (shaped + 4 * half, &a, sizeof (a));
        }
        const Doubles saturationMix = Doubles{} + (double)satRow[n];
        for (int b = 0; b < numBands; ++b)
        {
            const Doubles d = wetPasses[(size_t)b].process (widen (shaped + 2 * b)) * drive[(size_t)b];
            const Doubles k = kneeValues[(size_t)b];
            Doubles sig;
            if (antiAliasingOn)
            {
                const Doubles q = previous[(size_t)b];
                sig = (q + d) / (squareRoot (d * d + k) + squareRoot (q * q + k));
                previous[(size_t)b] = roundedToFloat (d);
            }
            else
            {
                sig = d / squareRoot (d * d + k);
            }
            const Doubles wetValue = sig * makeUp[(size_t)b] * sigmoidGain[(size_t)b] * saturationMix;
            // The dry signal is read from the frame before narrow() writes the result to the same
            // place.
            const Doubles dryValue = dryPasses[(size_t)b].process (widen (frame + 2 * b));
            narrow (frame + 2 * b, dryValue * (Doubles{} + (double)dryRows[(size_t)b][n]) +
                                       wetValue * (Doubles{} + (double)wetRows[(size_t)b][n]));
        }
    }

    // Puts the local states back for the next block, which may take the other path.
    for (int b = 0; b < numBands; ++b)
    {
        auto& stage = stages[(size_t)b];
        wetPasses[(size_t)b].store (stage.wetState (0), stage.wetState (1), numChannels);
        dryPasses[(size_t)b].store (stage.dryState (0), stage.dryState (1), numChannels);
        if (antiAliasingOn)
            for (int c = 0; c < numChannels; ++c)
                stage.previousDriven[(size_t)c] = (float)previous[(size_t)b][c];
        // What the table shapers read as the previous input once they are heard.
        if (numSamples > 0)
            for (int c = 0; c < numChannels; ++c)
            {
                auto& state = shaperStates[(size_t)(b * 2 + c)].table;
                // After the loop shaped still holds the last step's values, so this is the u that
                // shapeBands would have stored.
                state.previousInput = (double)shaped[2 * b + c] * stage.drive;
                state.hasPrevious = true;
            }
    }
}

// Sets the block's parameters, fills the gain rows, splits, selects curve and formula, then shapes
// the bands at the higher rate and sums them. The order matters: the rows decide what is audible,
// the selection depends on that, and the automatic gains depend on the selection.
void MultibandSaturator::processEffect (float* left, float* right, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numChannels = right != nullptr ? 2 : 1;
    float* io[2] = {left, right};

    updateCrossovers();
    const bool antiAliasingOn = antiAliasing.load (std::memory_order_relaxed);
    // Kept at 0.01 or more, so the square roots in the shapers cannot become 0 for a silent input.
    const float kneeValue = std::clamp (knee.target.load(), 0.01f, 99.0f);
    for (int b = 0; b < numBands; ++b)
    {
        auto& stage = stages[(size_t)b];
        gains[(size_t)b].asymmetry = preAsymmetry[(size_t)b].skip (numSamples);
        auto& drive = saturation[(size_t)b];
        stage.setDriveDb (drive.applyModulation (drive.target.load()));
        stage.knee = kneeValue;
        stage.antiAliasing = antiAliasingOn;
    }

    // The order must match the row constants through which the shapers find their gains.
    qs::core::SmoothedParameterValue* rowReaders[numRows] = {&satMix, &wsMix,  &formulaMix, &dry[0], &dry[1],
                                                             &dry[2], &wet[0], &wet[1],     &wet[2]};
    for (int r = 0; r < numRows; ++r)
    {
        float* row = rows.getWritePointer (r);
        // Each reader advances once per base-rate sample, whatever the channel count or factor;
        // both channels then share the stored values.
        for (int s = 0; s < numSamples; ++s)
            row[s] = rowReaders[r]->getNextValue();
    }

    for (int c = 0; c < numChannels; ++c)
        crossover.split (c, io[c], bandBuffers[0].getWritePointer (c), bandBuffers[1].getWritePointer (c),
                         bandBuffers[2].getWritePointer (c), numSamples);

    curveActive = anyNonZero (rows.getReadPointer (wsMixRow), numSamples);
    handOverCurve (curveActive);

    // Taken before the readers move on, so that formulaValue ramps from the last block's knob
    // values to the new ones.
    previousKnobs = currentKnobs;
    for (int k = 0; k < 4; ++k)
        currentKnobs[(size_t)k] = knobs[(size_t)k].skip (numSamples);
    const float* formulaRowValues = rows.getReadPointer (formulaRow);
    // Judged by the first sample alone. A formula fading in from 0 can be replaced at once,
    // because at that point nothing of the old one is heard.
    selectFormula (!(formulaRowValues[0] == 0.0f));
    formulaActive = anyNonZero (formulaRowValues, numSamples) &&
                    (slots[(size_t)activeSlot].mode != 0 ||
                     (formulaCrossfade && slots[(size_t)(1 - activeSlot)].mode != 0));

    for (int b = 0; b < numBands; ++b)
        computeAutoGains (b);

    // When the transport stops, freeBeat carries on from the last block's position, so the beat
    // does not jump back.
    blockBeat = hostPlaying.load (std::memory_order_relaxed) ? hostPosition.load (std::memory_order_relaxed)
                                                             : freeBeat;

    // Every band of every channel side by side, one frame per sample; unused lanes stay 0.
    constexpr int lanes = BandOversampler::lanes;
    for (int i = 0; i < numSamples; ++i)
    {
        float* frame = frames.data() + i * lanes;
        for (int b = 0; b < numBands; ++b)
        {
            frame[2 * b] = bandBuffers[(size_t)b].getReadPointer (0)[i];
            // In mono the right lanes are filled with 0, since the oversampler works on whole
            // frames.
            frame[2 * b + 1] = numChannels > 1 ? bandBuffers[(size_t)b].getReadPointer (1)[i] : 0.0f;
        }
        frame[6] = frame[7] = 0.0f;
    }

    auto& oversampler = oversamplers[(size_t)oversamplingIndex.load (std::memory_order_relaxed)];
    const int factor = oversampler.getFactor();
    float* up = oversampler.processUp (frames.data(), numSamples);
    if (curveActive || formulaActive)
        shapeBands (up, numChannels, numSamples * factor, factor);
    else
        shapeSigmoid (up, numChannels, numSamples * factor, factor);
    oversampler.processDown (frames.data(), numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        auto& highPass = outputHighPass[(size_t)c];
        for (int i = 0; i < numSamples; ++i)
        {
            // The offset c selects the channel; lanes 0, 2 and 4 from there are its Low, Mid and
            // High.
            const float* frame = frames.data() + i * lanes + c;
            io[c][i] = highPass.processSample (frame[0] + frame[2] + frame[4]);
        }
        highPass.snapToZero();
    }

    // The blend reached full weight on the block's last step, so swapping now continues with the
    // same table and no jump.
    if (curveCrossfade)
        activeCurveTable = 1 - activeCurveTable;
    curveCrossfade = false;
    if (formulaCrossfade)
        activeSlot = 1 - activeSlot;
    formulaCrossfade = false;
    elapsedSeconds += numSamples / getSampleRate();
    // Advances from this block's beat: 480 samples at 48000 Hz and 120 bpm add 0.02.
    freeBeat = tempo.load (std::memory_order_relaxed) * numSamples / 60.0 / getSampleRate() + blockBeat;
}
} // namespace qs::dsp
