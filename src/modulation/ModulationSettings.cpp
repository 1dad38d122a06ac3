/*
 * Sets up, repairs and compares modulation settings, tells which sources take effect, and keeps
 * the formula text together with its compiled program. Formula changes store the text, replace the
 * program and then call updateFormulaAnnotations, which derives span, centre and scale from text,
 * program and knobs. That call must be repeated when a knob changes, or the scaling still belongs
 * to the old knob values. The comparison looks at the source values and leaves these derived ones
 * out.
 */
#include "modulation/ModulationSettings.h"

#include "modulation/ModulationSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qs::modulation
{
namespace mf = qs::dsp::mathformula;

// Fills the arrays explicitly, and zeroes both text buffers so that they read as empty strings
// from the start.
ModulationSettings::ModulationSettings() noexcept
{
    initStepValues (steps);
    initCurveNodes (stepNodes);
    std::fill (std::begin (stepPencil), std::end (stepPencil), 0.5f);
    std::fill (std::begin (keyEnvPixel), std::end (keyEnvPixel), 0.0f);
    std::memset (formulaText, 0, sizeof (formulaText));
    std::memset (formulaFile, 0, sizeof (formulaFile));
    formulaProgram.clear();
}

void initStepValues (ModulationStep (&steps)[numSteps]) noexcept
{
    for (auto& step : steps)
        step = ModulationStep{};
}

void initCurveNodes (CurveNode (&nodes)[maxCurveNodes]) noexcept
{
    for (auto& node : nodes)
        node = CurveNode{};
    // The first two nodes then span 0..1, which makes a valid curve of the smallest size that
    // normalizeStepNodes allows.
    nodes[1].x = 1.0f;
}

// Restores what curve evaluation relies on: at least two nodes, sorted by x, with the outer ones
// at exactly 0 and 1. Call it after any edit of the nodes.
void normalizeStepNodes (ModulationSettings& settings) noexcept
{
    const int count = std::clamp (settings.stepNodeCount, 2, maxCurveNodes);
    settings.stepNodeCount = count;
    // A stable sort keeps nodes with equal x in their given order, so a vertical jump does not
    // flip direction. Pinning the ends comes afterwards, since only then are the outermost nodes
    // known.
    std::stable_sort (settings.stepNodes, settings.stepNodes + count,
                      [] (const CurveNode& a, const CurveNode& b) { return a.x < b.x; });
    settings.stepNodes[0].x = 0.0f;
    settings.stepNodes[count - 1].x = 1.0f;
    // The first node wins: with linked ends, a separate height set on the last node is
    // overwritten.
    if (settings.stepNodesLinked)
        settings.stepNodes[count - 1].y = settings.stepNodes[0].y;
}

bool msegPointsEqual (const CurveNode& a, const CurveNode& b) noexcept
{
    return std::abs (a.x - b.x) <= 0.0005f && std::abs (a.y - b.y) <= 0.0005f &&
           std::abs (a.curve - b.curve) <= 0.0005f;
}

namespace
{
// The tolerance itself still counts as near. A NaN on either side compares as different, so
// settings holding one are not even equivalent to themselves.
bool near (float a, float b, float tolerance) noexcept
{
    return std::abs (a - b) <= tolerance;
}

template <size_t N> bool allNear (const float (&a)[N], const float (&b)[N], float tolerance) noexcept
{
    for (size_t i = 0; i < N; ++i)
        if (!near (a[i], b[i], tolerance))
            return false;
    return true;
}

// Stops at the terminator or at the buffer size, so leftover bytes after the end of a text make no
// difference.
bool sameText (const char* a, const char* b) noexcept
{
    return std::strncmp (a, b, formulaTextBytes) == 0;
}

} // namespace

// The piece arrays are compared even when both steps have the same split, so a difference in any
// piece makes the steps unequal.
bool nearlyEqualStep (const ModulationStep& a, const ModulationStep& b) noexcept
{
    return a.split == b.split && near (a.start, b.start, 0.001f) && near (a.end, b.end, 0.001f) &&
           near (a.curve, b.curve, 0.001f) && allNear (a.pieceStart, b.pieceStart, 0.001f) &&
           allNear (a.pieceEnd, b.pieceEnd, 0.001f) && allNear (a.pieceCurve, b.pieceCurve, 0.001f);
}

// Compares in stages and leaves at the first difference: exact fields, then floats within a
// tolerance, then nodes, steps and texts. The compiled program and the values derived from it are
// not compared. A new setting has to be added here, or changes to it go unnoticed.
bool ModulationSettings::isEquivalentTo (const ModulationSettings& o) const noexcept
{
    const bool exact =
        lfoEnabled == o.lfoEnabled && envEnabled == o.envEnabled && lfoCombineMode == o.lfoCombineMode &&
        envCombineMode == o.envCombineMode && mappingMode == o.mappingMode && waveform == o.waveform &&
        noteValueIndex == o.noteValueIndex && tempoSync == o.tempoSync && envSource == o.envSource &&
        envInvert == o.envInvert && stepEnabled == o.stepEnabled && lfoRetrigger == o.lfoRetrigger &&
        stepRetrigger == o.stepRetrigger && pencilGridX == o.pencilGridX && pencilBrush == o.pencilBrush &&
        stepMode == o.stepMode && stepDirection == o.stepDirection && stepCombineMode == o.stepCombineMode &&
        stepLength == o.stepLength && stepTempoSync == o.stepTempoSync &&
        stepNoteValueIndex == o.stepNoteValueIndex && stepPolarity == o.stepPolarity &&
        stepQuantize == o.stepQuantize && modScale == o.modScale && modSemitoneRange == o.modSemitoneRange &&
        lfoQuantize == o.lfoQuantize && envQuantize == o.envQuantize && keyEnvQuantize == o.keyEnvQuantize &&
        stepNodeCount == o.stepNodeCount && stepNodesLinked == o.stepNodesLinked &&
        stepNodesSnap == o.stepNodesSnap && inputEnabled == o.inputEnabled &&
        inputRandomScope == o.inputRandomScope && inputQuantize == o.inputQuantize &&
        keyEnvEnabled == o.keyEnvEnabled && keyEnvCombineMode == o.keyEnvCombineMode &&
        keyEnvMode == o.keyEnvMode && keyEnvLoopEnabled == o.keyEnvLoopEnabled &&
        keyEnvMsegConnected == o.keyEnvMsegConnected && exprEnabled == o.exprEnabled &&
        exprQuantize == o.exprQuantize && exprCombineMode == o.exprCombineMode &&
        nonRandomizableMask == o.nonRandomizableMask && nonRandomizableMask2 == o.nonRandomizableMask2;
    if (!exact)
        return false;

    constexpr float t = 0.001f;
    const bool close =
        near (lfoDepth, o.lfoDepth, t) && near (smoothing, o.smoothing, t) && near (rate, o.rate, t) &&
        near (phase, o.phase, t) && near (chaosAmount, o.chaosAmount, t) &&
        near (perlinOctaves, o.perlinOctaves, t) && near (perlinOffset, o.perlinOffset, t) &&
        near (envAttackMs, o.envAttackMs, t) && near (envReleaseMs, o.envReleaseMs, t) &&
        near (envThreshold, o.envThreshold, t) && near (envAmount, o.envAmount, t) &&
        near (envHpFreq, o.envHpFreq, t) && near (envLpFreq, o.envLpFreq, t) &&
        near (modSmoothMs, o.modSmoothMs, t) && near (stepRate, o.stepRate, t) &&
        near (stepSmoothing, o.stepSmoothing, t) && near (stepAmount, o.stepAmount, t) &&
        allNear (stepPencil, o.stepPencil, t) && near (inputSmoothMs, o.inputSmoothMs, t) &&
        near (inputNoteAmount, o.inputNoteAmount, t) &&
        near (inputVelocityAmount, o.inputVelocityAmount, t) &&
        near (inputRandomAmount, o.inputRandomAmount, t) && near (keyEnvAttackMs, o.keyEnvAttackMs, t) &&
        near (keyEnvDecayMs, o.keyEnvDecayMs, t) && near (keyEnvSustain, o.keyEnvSustain, t) &&
        near (keyEnvReleaseMs, o.keyEnvReleaseMs, t) && near (keyEnvDelayMs, o.keyEnvDelayMs, t) &&
        near (keyEnvHoldMs, o.keyEnvHoldMs, t) && near (keyEnvAmount, o.keyEnvAmount, t) &&
        near (keyEnvAttackCurve, o.keyEnvAttackCurve, t) && near (keyEnvDecayCurve, o.keyEnvDecayCurve, t) &&
        near (keyEnvReleaseCurve, o.keyEnvReleaseCurve, t) &&
        near (keyEnvMsegSmoothing, o.keyEnvMsegSmoothing, t) && near (keyEnvLengthMs, o.keyEnvLengthMs, t) &&
        allNear (keyEnvMsegCurve, o.keyEnvMsegCurve, t) &&
        allNear (keyEnvMsegEndLevel, o.keyEnvMsegEndLevel, t) &&
        allNear (keyEnvMsegLevel, o.keyEnvMsegLevel, t) && allNear (keyEnvPixel, o.keyEnvPixel, t) &&
        near (exprDepth, o.exprDepth, t) && allNear (exprKnobs, o.exprKnobs, t);
    if (!close)
        return false;

    // The loop points get half the general tolerance, so smaller moves of them already count as a
    // change.
    if (!near (keyEnvLoopStart, o.keyEnvLoopStart, 0.0005f) ||
        !near (keyEnvLoopEnd, o.keyEnvLoopEnd, 0.0005f))
        return false;
    // Both counts are known to be equal by now. Nodes beyond the count are ignored, so leftovers
    // from removed nodes do not make two setups differ.
    const int count = std::clamp (stepNodeCount, 0, maxCurveNodes);
    for (int i = 0; i < count; ++i)
        if (!msegPointsEqual (stepNodes[i], o.stepNodes[i]))
            return false;
    // Segment lengths use a tolerance ten times wider than the general one.
    if (!allNear (keyEnvMsegLength, o.keyEnvMsegLength, 0.01f))
        return false;
    for (int i = 0; i < numSteps; ++i)
        if (!nearlyEqualStep (steps[i], o.steps[i]))
            return false;
    return sameText (formulaText, o.formulaText) && sameText (formulaFile, o.formulaFile);
}

// An enabled formula with enough depth still counts as inactive until a program has compiled.
bool ModulationSettings::isFormulaSourceActive() const noexcept
{
    return exprEnabled && exprDepth > 0.001f && formulaProgram.valid != 0;
}

bool ModulationSettings::isInputSourceActive() const noexcept
{
    // The input amounts can be negative, so their size decides; -0.3 is as active as 0.3.
    return inputEnabled && (std::abs (inputNoteAmount) > 0.001f || std::abs (inputVelocityAmount) > 0.001f ||
                            std::abs (inputRandomAmount) > 0.001f);
}

bool ModulationSettings::hasActiveSource() const noexcept
{
    return (lfoEnabled && lfoDepth > 0.001f) || (envEnabled && envAmount > 0.001f) ||
           (stepEnabled && stepAmount > 0.001f) || (keyEnvEnabled && keyEnvAmount > 0.001f) ||
           isInputSourceActive() || isFormulaSourceActive();
}

// A quantise flag counts only while its own source is enabled. Depth is not considered, so an
// enabled, quantised source at depth 0 still switches the reading to semitones.
bool ModulationSettings::readsInSemitones() const noexcept
{
    return (stepEnabled && stepQuantize) || (inputEnabled && inputQuantize) || (lfoEnabled && lfoQuantize) ||
           (envEnabled && envQuantize) || (keyEnvEnabled && keyEnvQuantize) || (exprEnabled && exprQuantize);
}

void storeFormulaText (ModulationSettings& settings, const juce::String& text)
{
    // Clearing the whole buffer first supplies the terminator, since the copy below moves only the
    // characters.
    std::memset (settings.formulaText, 0, sizeof (settings.formulaText));
    const auto utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);
    // One byte stays reserved for the terminator. If a three-byte character straddles this limit,
    // the loop below drops it whole instead of leaving a broken sequence at the end.
    constexpr size_t room = formulaTextBytes - 1;
    if (length > room)
    {
        length = room;
        // Back up to the start of a character: continuation bytes are 10xxxxxx.
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy (settings.formulaText, utf8, length);
}

void setFormulaFileName (ModulationSettings& settings, const juce::String& name)
{
    std::memset (settings.formulaFile, 0, sizeof (settings.formulaFile));
    const auto bytes = name.getNumBytesAsUTF8();
    // A name that is too long leaves the field empty rather than cut, because a shortened path
    // would name a different file.
    if (bytes < (size_t)formulaTextBytes)
        std::memcpy (settings.formulaFile, name.toRawUTF8(), bytes);
}

// Keeps the text even when it does not compile, so unfinished input is not lost; the program is
// cleared in that case. compileFormula differs in that a failure leaves the settings as they were.
mf::CheckResult setFormulaText (ModulationSettings& settings, const juce::String& text)
{
    storeFormulaText (settings, text);
    settings.formulaProgram.clear();
    if (text.isEmpty())
    {
        updateFormulaAnnotations (settings);
        return {};
    }
    // Checks the stored copy and not the argument, so the program matches the text that was kept
    // if storing shortened it.
    auto result = mf::checkFormula (juce::String::fromUTF8 (settings.formulaText), settings.formulaProgram);
    if (!result.ok)
        settings.formulaProgram.clear();
    updateFormulaAnnotations (settings);
    return result;
}

mf::CheckResult compileFormula (ModulationSettings& settings, const juce::String& text)
{
    // Large: kept off the caller's stack.
    auto program = std::make_unique<mf::CompiledFormula>();
    program->clear();
    auto result = mf::checkFormula (text, *program);
    if (!result.ok)
        return result;
    // Reached only after a successful check, so a rejected text cannot disturb the formula in use.
    storeFormulaText (settings, text);
    settings.formulaProgram = *program;
    updateFormulaAnnotations (settings);
    return result;
}

// Works out how to bring the formula's output to -1..1. Neutral values are set first, so each
// early return leaves centre 0, scale 1 and no normalisation.
void updateFormulaAnnotations (ModulationSettings& settings)
{
    const auto text = juce::String::fromUTF8 (settings.formulaText);
    const auto& program = settings.formulaProgram;
    settings.formulaSpan = program.valid != 0 ? mf::readSpanAnnotation (text) : 0.0;
    settings.formulaCentre = 0.0;
    settings.formulaScale = 1.0;
    settings.formulaNormalised = false;

    // Without a positive span there is nothing to measure over, and a scale annotation in the text
    // turns the automatic scaling off. The negated test also catches a NaN span.
    if (!(settings.formulaSpan > 0.0) || mf::readScaleAnnotation (text))
        return;

    const auto& k = settings.exprKnobs;
    const auto range = mf::measureFormulaRange (program, settings.formulaSpan, k[0], k[1], k[2], k[3]);
    if (!range.valid)
        return;
    // An output range of 0 to 4 gives centre 2 and scale 0.5, so that (4 - 2) * 0.5 = 1 and (0 -
    // 2) * 0.5 = -1.
    settings.formulaCentre = (range.minimum + range.maximum) / 2.0;
    settings.formulaScale = 2.0 / (range.maximum - range.minimum);
    settings.formulaNormalised = true;
}

juce::String modRateParameterId (const juce::String& parameterId)
{
    return parameterId + "_modRate";
}

juce::String modDepthParameterId (const juce::String& parameterId)
{
    return parameterId + "_modDepth";
}
} // namespace qs::modulation
