/*
 * Turns modulation settings into a flat ValueTree and back, with one property per scalar and
 * comma-separated text for arrays. The writer copies values as they are, leaving out a few that
 * sit at their defaults; the reader starts from default settings, replaces what the tree supplies
 * and clamps many values on the way in. The two sides therefore have to agree on property names,
 * list order and the defaults that stand for an absent property. The reader also translates an
 * older layout, recognised by the absence of lfoEnabled, before it reads the common fields. It
 * compiles the formula again from its text, so it belongs on the message thread like the formula
 * functions it calls.
 */
#include "modulation/ModulationSettingsXml.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qs::modulation
{
namespace
{
const juce::Identifier settingsType ("ModulationSettings");

juce::String fixed4List (const float* values, int count)
{
    juce::String text;
    // Eight bytes fit a typical item with its comma: "-0.2500," is exactly eight. Longer items
    // only make the string grow.
    text.preallocateBytes ((size_t)count * 8);
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text << ",";
        text << formatFixed4 (values[i]);
    }
    return text;
}

// Formats through juce::String instead of formatFixed4, so rounding and the sign of tiny negative
// values may differ between the two kinds of list. Swapping one helper for the other can change
// the stored text.
juce::String frameworkList (const float* values, int count, int decimals)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add (juce::String (values[i], decimals));
    return items.joinIntoString (",");
}

// The items of a "," list; empty items stay in place.
juce::StringArray splitList (const juce::var& value)
{
    // "0.1,,0.3" gives three items, so 0.3 keeps index 2 and the gap reads as 0. An empty text
    // gives no items, and the callers then leave their targets untouched.
    juce::StringArray items;
    items.addTokens (value.toString(), ",", "");
    return items;
}

float clampf (float value, float lo, float hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}

// Typed lookups on one tree, where the caller supplies the value for an absent property. It keeps
// a reference, so the tree has to outlive the reader.
class Reader
{
public:
    explicit Reader (const juce::ValueTree& t) : tree (t) {}

    bool has (const char* name) const { return tree.hasProperty (name); }
    const juce::var& get (const char* name) const { return tree.getProperty (name); }

    // The presence test comes first because an absent property yields a void var, which would
    // convert to false or 0 and hide the caller's default.
    bool readBool (const char* name, bool missing) const { return has (name) ? (bool)get (name) : missing; }
    int readInt (const char* name, int missing) const { return has (name) ? (int)get (name) : missing; }
    // The limits apply to the fallback as well, so a default taken from an older property is
    // brought into range too.
    int readInt (const char* name, int missing, int lo, int hi) const
    {
        return std::clamp (readInt (name, missing), lo, hi);
    }
    float readFloat (const char* name, float missing) const
    {
        return has (name) ? (float)(double)get (name) : missing;
    }
    float readFloat (const char* name, float missing, float lo, float hi) const
    {
        return clampf (readFloat (name, missing), lo, hi);
    }

    // Each list item present overwrites its position; the rest keep their values.
    void readFloats (const char* name, float* target, int count, float lo, float hi) const
    {
        // Returning here keeps whatever the target array already holds, which is how lists the
        // writer left out regain their defaults.
        if (!has (name))
            return;
        const auto items = splitList (get (name));
        for (int i = 0; i < std::min (count, items.size()); ++i)
            target[i] = clampf (items[i].getFloatValue(), lo, hi);
    }

private:
    const juce::ValueTree& tree;
};

// Parses as unsigned so that bit 63 survives: 9223372036854775808 is beyond a signed 64-bit
// integer. Text without leading digits gives 0, and a number too large for 64 bits gives a mask
// with every bit set. The temporary string lives until the call returns, so the pointer stays
// valid.
std::uint64_t parseMask (const juce::var& value)
{
    return (std::uint64_t)std::strtoull (value.toString().toRawUTF8(), nullptr, 10);
}

// Recognises the flat line from (0, 0.5) to (1, 0.5), which the writer leaves out. Nodes within
// 0.0005 of it count as the line, so a y of 0.5004 is not stored. The count is tested as well,
// since a third node makes it another shape even when the first two match.
bool nodesAreDefaultLine (const ModulationSettings& s)
{
    const auto close = [] (float a, float b) { return std::abs (a - b) <= 0.0005f; };
    const auto& a = s.stepNodes[0];
    const auto& b = s.stepNodes[1];
    return s.stepNodeCount == 2 && close (a.x, 0.0f) && close (a.y, 0.5f) && close (a.curve, 0.0f) &&
           close (b.x, 1.0f) && close (b.y, 0.5f) && close (b.curve, 0.0f);
}

// Gathers one member of every step into a contiguous array, the form fixed4List needs. The output
// must have room for numSteps values.
template <typename Field> void stepField (const ModulationSettings& s, float* out, Field field)
{
    for (int i = 0; i < numSteps; ++i)
        out[i] = field (s.steps[i]);
}
} // namespace

juce::String formatFixed4 (float value)
{
    // A double holds this product exactly for a float input, so a tie seen by the rounding is a
    // real one and not a product of the multiplication.
    const double a = (double)value * 10000.0;
    // NaN, infinities and magnitudes beyond about 1e11 take the library's formatting, because the
    // integer conversion below is only defined for values that fit. Up to 1e15 a double still
    // represents every whole number.
    if (!std::isfinite (a) || std::abs (a) > 1.0e15)
        return juce::String (value, 4);
    const auto n = (std::uint64_t)std::nearbyint (std::abs (a)); // the default rounding is to even
    juce::String text;
    // The sign comes from the input and not from the rounded number, so -0.00001 is written as
    // "-0.0000", and negative zero keeps its sign too.
    if (std::signbit (value))
        text << "-";
    // Padding keeps the leading zeros of the fraction: a remainder of 312 must become "0312", or
    // 0.0312 would read back as 0.312.
    text << juce::String ((juce::uint64) (n / 10000u)) << "."
         << juce::String ((int)(n % 10000u)).paddedLeft ('0', 4);
    return text;
}

juce::ValueTree writeModulationSettings (const ModulationSettings& s)
{
    juce::ValueTree tree (settingsType);
    // The null argument is the undo manager, so filling the tree records no undo steps.
    const auto set = [&tree] (const char* name, const juce::var& value)
    { tree.setProperty (name, value, nullptr); };
    // Widening to double loses nothing, so a scalar read back from this tree is the same float,
    // unlike list items, which are rounded.
    const auto num = [] (float v) { return juce::var ((double)v); };

    // Written even when false, because the reader takes the presence of this property as the mark
    // of the current layout. Leaving it out would send the tree down the conversion path for older
    // ones.
    set ("lfoEnabled", s.lfoEnabled);
    set ("envEnabled", s.envEnabled);
    set ("lfoDepth", num (s.lfoDepth));
    set ("lfoCombineMode", s.lfoCombineMode);
    set ("envCombineMode", s.envCombineMode);
    set ("mappingMode", s.mappingMode);
    set ("enabled", s.enabled);
    set ("sourceType", s.sourceType);
    set ("depth", num (s.depth));
    set ("smoothing", num (s.smoothing));
    set ("waveform", s.waveform);
    set ("rate", num (s.rate));
    set ("noteValueIndex", s.noteValueIndex);
    set ("tempoSync", s.tempoSync);
    set ("phase", num (s.phase));
    set ("chaosAmount", num (s.chaosAmount));
    set ("perlinOctaves", num (s.perlinOctaves));
    set ("perlinOffset", num (s.perlinOffset));
    set ("envAttackMs", num (s.envAttackMs));
    set ("envReleaseMs", num (s.envReleaseMs));
    set ("envThreshold", num (s.envThreshold));
    set ("envAmount", num (s.envAmount));
    set ("envSource", s.envSource);
    set ("envInvert", s.envInvert);
    set ("envHpFreq", num (s.envHpFreq));
    set ("envLpFreq", num (s.envLpFreq));
    set ("stepEnabled", s.stepEnabled);
    set ("stepMode", s.stepMode);
    set ("stepDirection", s.stepDirection);
    set ("stepCombineMode", s.stepCombineMode);
    set ("stepLength", s.stepLength);
    set ("stepRate", num (s.stepRate));
    set ("stepNoteValueIndex", s.stepNoteValueIndex);
    set ("stepTempoSync", s.stepTempoSync);
    set ("stepSmoothing", num (s.stepSmoothing));
    set ("stepAmount", num (s.stepAmount));
    set ("stepPolarity", s.stepPolarity);
    set ("stepQuantize", s.stepQuantize);
    set ("lfoRetrigger", s.lfoRetrigger);
    set ("stepRetrigger", s.stepRetrigger);
    set ("modScale", s.modScale);
    set ("modSemitoneRange", s.modSemitoneRange);
    set ("modSmoothMs", num (s.modSmoothMs));
    set ("lfoQuantize", s.lfoQuantize);
    set ("envQuantize", s.envQuantize);
    set ("keyEnvQuantize", s.keyEnvQuantize);
    set ("pencilGridX", s.pencilGridX);
    set ("pencilBrush", s.pencilBrush);

    // One buffer serves every step list. Each stepField call overwrites it, so its text has to be
    // built before the next call.
    float column[numSteps];
    stepField (s, column, [] (const ModulationStep& st) { return st.start; });
    set ("stepStart", fixed4List (column, numSteps));
    stepField (s, column, [] (const ModulationStep& st) { return st.end; });
    set ("stepEnd", fixed4List (column, numSteps));
    stepField (s, column, [] (const ModulationStep& st) { return st.curve; });
    set ("stepCurve", fixed4List (column, numSteps));
    {
        // Splits are integers, so they bypass the float buffer and its four-decimal format.
        juce::StringArray splits;
        for (const auto& st : s.steps)
            splits.add (juce::String (st.split));
        set ("stepSplit", splits.joinIntoString (","));
    }
    // Each piece index gets its own three lists, such as stepPieceStart0, with one item per step.
    // That makes 18 properties of 64 items. They go to the tree directly because the names are
    // built as juce::String, while set takes a C string.
    for (int k = 0; k < numStepPieces; ++k)
    {
        const auto digit = juce::String (k);
        stepField (s, column, [k] (const ModulationStep& st) { return st.pieceStart[k]; });
        tree.setProperty ("stepPieceStart" + digit, fixed4List (column, numSteps), nullptr);
        stepField (s, column, [k] (const ModulationStep& st) { return st.pieceEnd[k]; });
        tree.setProperty ("stepPieceEnd" + digit, fixed4List (column, numSteps), nullptr);
        stepField (s, column, [k] (const ModulationStep& st) { return st.pieceCurve[k]; });
        tree.setProperty ("stepPieceCurve" + digit, fixed4List (column, numSteps), nullptr);
    }

    // One point more than 0.0005 away from 0.5 causes the whole list to be written. Otherwise it
    // is left out and the reader keeps the constructor's values, so those have to stay at 0.5 for
    // the omission to be faithful.
    if (std::any_of (std::begin (s.stepPencil), std::end (s.stepPencil),
                     [] (float v) { return std::abs (v - 0.5f) > 0.0005f; }))
        set ("stepPencil", fixed4List (s.stepPencil, numPencilPoints));
    if (!nodesAreDefaultLine (s))
    {
        // Keeps the loop inside both arrays whatever the field holds: 0 becomes 2 and 40 becomes
        // 32.
        const int count = std::clamp (s.stepNodeCount, 2, maxCurveNodes);
        float flat[3 * maxCurveNodes];
        for (int i = 0; i < count; ++i)
        {
            // Nodes are interleaved as x, y, curve, so node 2 occupies items 6 to 8. The reader
            // relies on the same grouping.
            flat[3 * i] = s.stepNodes[i].x;
            flat[3 * i + 1] = s.stepNodes[i].y;
            flat[3 * i + 2] = s.stepNodes[i].curve;
        }
        set ("stepNodes", fixed4List (flat, 3 * count));
    }
    // Only the unusual state of these two flags is stored. The reader's fallbacks, true for linked
    // and false for snap, must stay the opposite of what is written here.
    if (!s.stepNodesLinked)
        set ("stepNodesLinked", false);
    if (s.stepNodesSnap)
        set ("stepNodesSnap", true);

    set ("keyEnvEnabled", s.keyEnvEnabled);
    set ("keyEnvAttackMs", num (s.keyEnvAttackMs));
    set ("keyEnvDecayMs", num (s.keyEnvDecayMs));
    set ("keyEnvSustain", num (s.keyEnvSustain));
    set ("keyEnvReleaseMs", num (s.keyEnvReleaseMs));
    set ("keyEnvAmount", num (s.keyEnvAmount));
    set ("keyEnvCombineMode", s.keyEnvCombineMode);
    set ("inputEnabled", s.inputEnabled);
    set ("inputNoteAmount", num (s.inputNoteAmount));
    set ("inputVelocityAmount", num (s.inputVelocityAmount));
    set ("inputRandomAmount", num (s.inputRandomAmount));
    set ("inputRandomScope", s.inputRandomScope);
    set ("inputQuantize", s.inputQuantize);
    set ("inputSmoothMs", num (s.inputSmoothMs));
    set ("exprEnabled", s.exprEnabled);
    set ("exprDepth", num (s.exprDepth));
    set ("exprCombineMode", s.exprCombineMode);
    set ("exprQuantize", s.exprQuantize);
    // Stops at the first zero byte of the buffer. The compiled program is not stored; loading
    // produces it from this text.
    set ("exprSource", juce::String::fromUTF8 (s.formulaText));
    // Letters A to D stand for knob indices 0 to 3. The reader has the same table, and both need
    // one name for each of numFormulaKnobs.
    const char* knobNames[] = {"exprKnobA", "exprKnobB", "exprKnobC", "exprKnobD"};
    for (int k = 0; k < numFormulaKnobs; ++k)
        set (knobNames[k], num (s.exprKnobs[k]));
    set ("exprFile", juce::String::fromUTF8 (s.formulaFile));
    set ("keyEnvDelayMs", num (s.keyEnvDelayMs));
    set ("keyEnvHoldMs", num (s.keyEnvHoldMs));
    set ("keyEnvAttackCurve", num (s.keyEnvAttackCurve));
    set ("keyEnvDecayCurve", num (s.keyEnvDecayCurve));
    set ("keyEnvReleaseCurve", num (s.keyEnvReleaseCurve));
    set ("keyEnvMode", s.keyEnvMode);
    set ("keyEnvLengthMs", num (s.keyEnvLengthMs));
    set ("keyEnvLoopEnabled", s.keyEnvLoopEnabled);
    set ("keyEnvLoopStart", num (s.keyEnvLoopStart));
    set ("keyEnvLoopEnd", num (s.keyEnvLoopEnd));
    set ("keyEnvMsegLevel", frameworkList (s.keyEnvMsegLevel, numMsegSegments + 1, 4));
    set ("keyEnvMsegCurve", frameworkList (s.keyEnvMsegCurve, numMsegSegments, 4));
    // Lengths get two decimals where levels and curves get four; they range up to 9999 instead of
    // 1.
    set ("keyEnvMsegLength", frameworkList (s.keyEnvMsegLength, numMsegSegments, 2));
    set ("keyEnvMsegEndLevel", frameworkList (s.keyEnvMsegEndLevel, numMsegSegments, 4));
    set ("keyEnvMsegConnected", s.keyEnvMsegConnected);
    set ("keyEnvMsegSmoothing", num (s.keyEnvMsegSmoothing));
    // The test is one-sided because pixel levels range from 0 to 1 with 0 as the resting value. A
    // shape with no level above 0.0005 is left out.
    if (std::any_of (std::begin (s.keyEnvPixel), std::end (s.keyEnvPixel),
                     [] (float v) { return v > 0.0005f; }))
        set ("keyEnvPixel", fixed4List (s.keyEnvPixel, numPixelLevels));
    set ("randomMode", s.randomMode);
    set ("randomRate", num (s.randomRate));
    set ("randomSmoothness", num (s.randomSmoothness));
    // A zero mask is left out, which matches the field's initial value. The others go in as text
    // because a var holds signed 64-bit integers and would turn a set top bit into a minus sign.
    if (s.nonRandomizableMask != 0)
        set ("nonRandomizableMask", juce::String ((juce::uint64)s.nonRandomizableMask));
    if (s.nonRandomizableMask2 != 0)
        set ("nonRandomizableMask2", juce::String ((juce::uint64)s.nonRandomizableMask2));
    return tree;
}

// Builds settings from defaults, then the older layout if present, then the common properties.
// Later reads must not undo the older conversion, so several of them pass the current field as
// their fallback or check the layout first. Missing properties do not fail the load, and an
// invalid tree returns the defaults.
ModulationSettings readModulationSettings (const juce::ValueTree& tree)
{
    ModulationSettings s;
    if (!tree.isValid())
        return s;
    const Reader r (tree);

    const bool current = r.has ("lfoEnabled");
    // Kept unclamped for the tests below, so an unknown type such as 7 converts nothing, although
    // it is stored as 2 further down.
    const int oldSourceType = r.readInt ("sourceType", 0);
    if (current)
    {
        s.lfoEnabled = r.readBool ("lfoEnabled", false);
        s.envEnabled = r.readBool ("envEnabled", false);
        s.lfoDepth = r.readFloat ("lfoDepth", 0.5f);
        s.lfoCombineMode = r.readInt ("lfoCombineMode", 0, 0, 4);
        s.envCombineMode = r.readInt ("envCombineMode", 0, 0, 4);
        s.mappingMode = r.readInt ("mappingMode", 0, 0, 2);
    }
    else if (r.readBool ("enabled", false))
    {
        // The older layout has one source, chosen by sourceType, with a shared depth. That depth
        // moves to the LFO or the envelope according to the type; if the source was disabled,
        // nothing moves.
        const float oldDepth = r.readFloat ("depth", 0.5f);
        if (oldSourceType == 0)
        {
            s.lfoEnabled = true;
            s.lfoDepth = oldDepth;
        }
        else if (oldSourceType == 1)
        {
            s.envEnabled = true;
            // A depth of 0.5 becomes an amount of 4.5. It survives the later envAmount read
            // because that read falls back to this field.
            s.envAmount = oldDepth * 9.0f;
        }
        else if (oldSourceType == 2)
        {
            s.lfoEnabled = true;
            s.lfoDepth = oldDepth;
            const int mode = r.readInt ("randomMode", 0);
            // Modes 1, 2 and 3 become waveforms 6, 7 and 8; mode 0 and unknown modes become 5,
            // sample and hold.
            s.waveform = (mode >= 1 && mode <= 3) ? 5 + mode : 5;
            s.rate = r.readFloat ("randomRate", 0.5f);
        }
    }

    s.enabled = r.readBool ("enabled", false);
    s.sourceType = std::clamp (oldSourceType, 0, 2);
    s.depth = r.readFloat ("depth", 0.5f);
    s.smoothing = r.readFloat ("smoothing", 0.0f);

    // An older random source already has its waveform from randomMode, and reading the property
    // here would replace it: mode 2 gave 7, and a missing waveform would reset that to 0.
    if (current ? r.has ("waveform") : oldSourceType != 2)
    {
        const int w = r.readInt ("waveform", 0);
        // An unknown waveform falls back to 0 instead of the nearest limit, so 12 gives sine and
        // not Perlin.
        s.waveform = (w >= 0 && w <= 8) ? w : 0;
    }
    // A normalised rate wins over the older rateHz, which is scaled so that 20 Hz is full range: 5
    // Hz gives 0.25 and 30 Hz is held at 1. With neither property, the value set so far stays,
    // including one taken from randomRate.
    if (r.has ("rate"))
        s.rate = r.readFloat ("rate", s.rate);
    else if (r.has ("rateHz"))
        s.rate = clampf (r.readFloat ("rateHz", 0.0f) / 20.0f, 0.0f, 1.0f);

    s.noteValueIndex = r.readInt ("noteValueIndex", 7, 0, 15);
    s.tempoSync = r.readBool ("tempoSync", false);
    s.phase = r.readFloat ("phase", 0.0f);
    s.chaosAmount = r.readFloat ("chaosAmount", 0.5f);
    s.perlinOctaves = r.readFloat ("perlinOctaves", 0.5f);
    s.perlinOffset = r.readFloat ("perlinOffset", 0.0f);
    s.envAttackMs = r.readFloat ("envAttackMs", 10.0f);
    s.envReleaseMs = r.readFloat ("envReleaseMs", 100.0f);
    s.envThreshold = r.readFloat ("envThreshold", 0.0f);
    s.envAmount = r.readFloat ("envAmount", s.envAmount);
    if (r.has ("envSource"))
        s.envSource = r.readInt ("envSource", 0, 0, 2);
    else if (r.has ("envSourcePre"))
        s.envSource = r.readBool ("envSourcePre", true) ? 0 : 1;
    // Has to follow both ways of reading the source, since either can produce 1. An envSourcePre
    // of false, for instance, gives 1 above and ends as 0.
    if (s.envSource == 1)
        s.envSource = 0;
    s.envInvert = r.readBool ("envInvert", false);
    s.envHpFreq = r.readFloat ("envHpFreq", 20.0f);
    s.envLpFreq = r.readFloat ("envLpFreq", 20000.0f);
    s.stepEnabled = r.readBool ("stepEnabled", false);
    s.stepMode = r.readInt ("stepMode", 0, 0, 3);
    s.stepDirection = r.readInt ("stepDirection", 0, 0, 4);
    s.stepCombineMode = r.readInt ("stepCombineMode", 0, 0, 4);
    s.stepLength = r.readInt ("stepLength", 8, 1, 64);
    s.stepRate = r.readFloat ("stepRate", 0.5f);
    s.stepNoteValueIndex = r.readInt ("stepNoteValueIndex", 13, 0, 15);
    s.stepTempoSync = r.readBool ("stepTempoSync", false);
    // The older name stepGlide is consulted only as the fallback, so stepSmoothing wins when both
    // exist.
    s.stepSmoothing = r.readFloat ("stepSmoothing", r.readFloat ("stepGlide", 0.0f));
    s.stepAmount = r.readFloat ("stepAmount", 1.0f);
    s.stepPolarity = r.readInt ("stepPolarity", 1, 0, 1);
    s.stepQuantize = r.readBool ("stepQuantize", false);
    s.lfoRetrigger = r.readBool ("lfoRetrigger", false);
    s.stepRetrigger = r.readBool ("stepRetrigger", false);
    // Scale and range used to belong to single sources. The step source's values are taken if it
    // quantises, otherwise the input source's, so stepQuantize must be read before this point.
    // They serve only as fallbacks and are clamped: with no modSemitoneRange, a stepSemitoneRange
    // of 60 becomes 48.
    const int olderScale = s.stepQuantize ? r.readInt ("stepScale", 0) : r.readInt ("inputScale", 0);
    const int olderRange =
        s.stepQuantize ? r.readInt ("stepSemitoneRange", 12) : r.readInt ("inputSemitoneRange", 12);
    s.modScale = r.readInt ("modScale", olderScale, 0, 14);
    s.modSemitoneRange = r.readInt ("modSemitoneRange", olderRange, 1, 48);
    s.modSmoothMs = r.readFloat ("modSmoothMs", 0.0f, 0.0f, 4000.0f);
    s.lfoQuantize = r.readBool ("lfoQuantize", false);
    s.envQuantize = r.readBool ("envQuantize", false);
    s.keyEnvQuantize = r.readBool ("keyEnvQuantize", false);

    // Fills one member across the steps. The field callback returns a reference to that member of
    // step i, so the callers' explicit float& is essential: without it they would return a copy
    // that cannot be assigned to. Steps beyond the end of a short list keep their defaults.
    const auto readSteps = [&tree] (const juce::String& name, float lo, float hi, auto&& field)
    {
        if (!tree.hasProperty (name))
            return;
        const auto items = splitList (tree.getProperty (name));
        for (int i = 0; i < std::min (numSteps, items.size()); ++i)
            field (i) = clampf (items[i].getFloatValue(), lo, hi);
    };
    readSteps ("stepStart", 0.0f, 1.0f, [&s] (int i) -> float& { return s.steps[i].start; });
    readSteps ("stepEnd", 0.0f, 1.0f, [&s] (int i) -> float& { return s.steps[i].end; });
    readSteps ("stepCurve", -1.0f, 1.0f, [&s] (int i) -> float& { return s.steps[i].curve; });
    if (r.has ("stepSplit"))
    {
        const auto items = splitList (r.get ("stepSplit"));
        // Text that is not a number parses as 0 and is raised to 1, and 9 is lowered to 6, so
        // split never exceeds the number of pieces.
        for (int i = 0; i < std::min (numSteps, items.size()); ++i)
            s.steps[i].split = std::clamp (std::atoi (items[i].toRawUTF8()), 1, 6);
    }
    for (int k = 0; k < numStepPieces; ++k)
    {
        const auto digit = juce::String (k);
        readSteps ("stepPieceStart" + digit, 0.0f, 1.0f,
                   [&s, k] (int i) -> float& { return s.steps[i].pieceStart[k]; });
        readSteps ("stepPieceEnd" + digit, 0.0f, 1.0f,
                   [&s, k] (int i) -> float& { return s.steps[i].pieceEnd[k]; });
        readSteps ("stepPieceCurve" + digit, -1.0f, 1.0f,
                   [&s, k] (int i) -> float& { return s.steps[i].pieceCurve[k]; });
    }

    s.pencilGridX = r.readInt ("pencilGridX", 8, 1, 64);
    s.pencilBrush = r.readInt ("pencilBrush", 0, 0, 15);
    r.readFloats ("stepPencil", s.stepPencil, numPencilPoints, 0.0f, 1.0f);
    s.stepNodesLinked = r.readBool ("stepNodesLinked", true);
    s.stepNodesSnap = r.readBool ("stepNodesSnap", false);
    if (r.has ("stepNodes"))
    {
        const auto items = splitList (r.get ("stepNodes"));
        // Only complete triples count: eight items make two nodes and the last two items are
        // dropped. Items beyond 32 nodes are ignored, and with fewer than two nodes the
        // constructor's line stays.
        const int count = std::min (items.size() / 3, maxCurveNodes);
        if (count >= 2)
        {
            s.stepNodeCount = count;
            for (int i = 0; i < count; ++i)
            {
                s.stepNodes[i].x = clampf (items[3 * i].getFloatValue(), 0.0f, 1.0f);
                s.stepNodes[i].y = clampf (items[3 * i + 1].getFloatValue(), 0.0f, 1.0f);
                s.stepNodes[i].curve = clampf (items[3 * i + 2].getFloatValue(), -1.0f, 1.0f);
            }
        }
    }
    // Runs on every load, after the count and coordinates are final, whether or not the tree had a
    // node list.
    normalizeStepNodes (s);

    s.keyEnvEnabled = r.readBool ("keyEnvEnabled", false);
    s.keyEnvAttackMs = r.readFloat ("keyEnvAttackMs", 5.0f);
    s.keyEnvDecayMs = r.readFloat ("keyEnvDecayMs", 100.0f);
    s.keyEnvSustain = r.readFloat ("keyEnvSustain", 0.7f, 0.0f, 1.0f);
    s.keyEnvReleaseMs = r.readFloat ("keyEnvReleaseMs", 200.0f);
    s.keyEnvAmount = r.readFloat ("keyEnvAmount", 1.0f);
    s.keyEnvCombineMode = r.readInt ("keyEnvCombineMode", 0, 0, 4);
    s.inputEnabled = r.readBool ("inputEnabled", false);
    s.inputNoteAmount = r.readFloat ("inputNoteAmount", 0.0f, -1.0f, 1.0f);
    s.inputVelocityAmount = r.readFloat ("inputVelocityAmount", 0.0f, -1.0f, 1.0f);
    s.inputRandomAmount = r.readFloat ("inputRandomAmount", 0.0f, -1.0f, 1.0f);
    s.inputRandomScope = r.readInt ("inputRandomScope", 0, 0, 1);
    s.inputQuantize = r.readBool ("inputQuantize", false);
    s.inputSmoothMs = r.readFloat ("inputSmoothMs", 0.0f, 0.0f, 4000.0f);
    s.exprEnabled = r.readBool ("exprEnabled", false);
    s.exprDepth = r.readFloat ("exprDepth", 0.5f, 0.0f, 1.0f);
    s.exprCombineMode = r.readInt ("exprCombineMode", 0, 0, 4);
    s.exprQuantize = r.readBool ("exprQuantize", false);

    // Called even without a stored formula, with an empty text. The check result is not used, so a
    // formula that fails to compile does not stop the rest of the load.
    setFormulaText (s, r.has ("exprSource") ? r.get ("exprSource").toString() : juce::String());
    const char* knobNames[] = {"exprKnobA", "exprKnobB", "exprKnobC", "exprKnobD"};
    for (int k = 0; k < numFormulaKnobs; ++k)
        s.exprKnobs[k] = r.readFloat (knobNames[k], 0.5f, 0.0f, 1.0f);
    setFormulaFileName (s, r.has ("exprFile") ? r.get ("exprFile").toString() : juce::String());
    // Receives nothing but the settings, so the text and the knob values have to be in place
    // before this call.
    updateFormulaAnnotations (s);

    s.keyEnvDelayMs = r.readFloat ("keyEnvDelayMs", 0.0f);
    s.keyEnvHoldMs = r.readFloat ("keyEnvHoldMs", 0.0f);
    s.keyEnvAttackCurve = r.readFloat ("keyEnvAttackCurve", 0.0f, -1.0f, 1.0f);
    s.keyEnvDecayCurve = r.readFloat ("keyEnvDecayCurve", 0.0f, -1.0f, 1.0f);
    s.keyEnvReleaseCurve = r.readFloat ("keyEnvReleaseCurve", 0.0f, -1.0f, 1.0f);
    s.keyEnvMode = r.readInt ("keyEnvMode", 0, 0, 2);
    s.keyEnvLengthMs = r.readFloat ("keyEnvLengthMs", 1000.0f);
    s.keyEnvLoopEnabled = r.readBool ("keyEnvLoopEnabled", false);
    s.keyEnvLoopStart = r.readFloat ("keyEnvLoopStart", 0.0f, 0.0f, 1.0f);
    s.keyEnvLoopEnd = r.readFloat ("keyEnvLoopEnd", 1.0f, 0.0f, 1.0f);
    r.readFloats ("keyEnvMsegLevel", s.keyEnvMsegLevel, numMsegSegments + 1, 0.0f, 1.0f);
    r.readFloats ("keyEnvMsegCurve", s.keyEnvMsegCurve, numMsegSegments, -1.0f, 1.0f);
    r.readFloats ("keyEnvMsegLength", s.keyEnvMsegLength, numMsegSegments, 0.0f, 9999.0f);
    r.readFloats ("keyEnvMsegEndLevel", s.keyEnvMsegEndLevel, numMsegSegments, 0.0f, 1.0f);
    s.keyEnvMsegConnected = r.readBool ("keyEnvMsegConnected", true);
    s.keyEnvMsegSmoothing = r.readFloat ("keyEnvMsegSmoothing", 0.0f, 0.0f, 1.0f);
    r.readFloats ("keyEnvPixel", s.keyEnvPixel, numPixelLevels, 0.0f, 1.0f);
    // The older conversion used this property only to pick a waveform; here it is kept in its own
    // field, so writing the settings again preserves it.
    s.randomMode = r.readInt ("randomMode", 0, 0, 3);
    s.randomRate = r.readFloat ("randomRate", 0.5f);
    s.randomSmoothness = r.readFloat ("randomSmoothness", 0.5f);

    // An absent mask means zero, the field's initial value, because the writer skips empty masks.
    if (r.has ("nonRandomizableMask"))
        s.nonRandomizableMask = parseMask (r.get ("nonRandomizableMask"));
    if (r.has ("nonRandomizableMask2"))
        s.nonRandomizableMask2 = parseMask (r.get ("nonRandomizableMask2"));
    return s;
}
} // namespace qs::modulation
