/*
 * Holds the default rules for drawing random settings, each pairing a parameter identifier with a
 * rule. Small helpers shorten the rule calls, six functions append rules for one group of effects
 * each, and buildDefaultRandomizationRules gathers them into one list.
 * applyDefaultRandomizationRules then hands that list to a manager, rule by rule. Two further
 * functions return identifier lists, for exclusions and for mode choices, which are not consulted
 * while the rules are built. Identifiers are plain strings that must match the parameter
 * definitions exactly, since the compiler cannot check them.
 */
#include "parameters/DefaultRandomization.h"

#include "modulation/qsRandomizationManager.h"

namespace qs::core
{
namespace
{
using Rule = qs::RandomizationRule;
using RuleList = std::vector<std::pair<juce::String, Rule>>;

// Here p is a probability from 0 to 1, not a percentage: 0.2 means one draw in five.
Rule on (double p)
{
    return Rule::chance (p);
}

// Limits are in the parameter's own units, not in normalised travel. The rule for airFrequency,
// for example, gives 2000 to 6000 Hz inside a parameter range of 700 to 12000.
Rule range (double a, double b)
{
    return Rule::range (a, b);
}

// Here p belongs to the single value and the range takes the rest. With (10, 40, 0, 0.7), 0 has a
// probability of 0.7 and the span from 10 to 40 shares the other 0.3. The value may lie outside
// the span, as it does there.
Rule rangeOr (double a, double b, double value, double p)
{
    return qs::withFixedValue (Rule::range (a, b), value, p);
}

// Starts as a plain range and then sets the power, so the limits a and b stay as given and only
// the spread between them is affected.
Rule curved (double a, double b, double power)
{
    auto rule = Rule::range (a, b);
    rule.power = power;
    return rule;
}

// Repeats in the list are kept and act as weights: with an even pick, {2, 2, 3} gives 2 twice as
// often as 3.
Rule oneOf (std::vector<double> values)
{
    return Rule::oneOf (values);
}

// Note-value indices: 1 "2/1", 2 "1/1", 3 "1/2D", 4 "1/2", 5 "1/4D", 7 "1/4", 8 "1/8D", 9 "1/4T",
// 10 "1/8", 12 "1/8T", 13 "1/16".
Rule slowNoteValues()
{
    // These are positions in the note-value list, so an entry inserted there would shift the
    // meaning of the later numbers here and in the delay and tremolo rules.
    return oneOf ({1, 2, 3, 4, 5, 7});
}

// The chances are small because they add up over the chain. The thirty switches with a chance sum
// to 4.74, so drawing them all turns on between four and five effects on average. Raising several
// at once makes the typical result much denser.
void addEffectSwitches (RuleList& r)
{
    r.push_back ({"flt3Enabled", on (0.2)});
    r.push_back ({"flt0Enabled", on (0.15)});
    r.push_back ({"flt4Enabled", on (0.1)});
    r.push_back ({"compEnabled", on (0.3)});
    r.push_back ({"flangerEnabled", on (0.15)});
    r.push_back ({"phaserEnabled", on (0.15)});
    r.push_back ({"wahEnabled", on (0.1)});
    r.push_back ({"tremoloEnabled", on (0.12)});
    r.push_back ({"psEnabled", on (0.1)});
    r.push_back ({"atuneEnabled", on (0.05)});
    r.push_back ({"breathEnabled", on (0.05)});
    r.push_back ({"throatEnabled", on (0.04)});
    r.push_back ({"harmEnabled", on (0.05)});
    r.push_back ({"deessEnabled", on (0.08)});
    r.push_back ({"airEnabled", on (0.12)});
    r.push_back ({"dblEnabled", on (0.1)});
    r.push_back ({"vocEnabled", on (0.04)});
    r.push_back ({"flt1Enabled", on (0.25)});
    r.push_back ({"eq1Enabled", on (0.2)});
    r.push_back ({"ampEnabled", on (0.35)});
    r.push_back ({"flt2Enabled", on (0.2)});
    r.push_back ({"cabEnabled", on (0.12)});
    r.push_back ({"irEnabled", on (0.1)});
    r.push_back ({"eq2Enabled", on (0.2)});
    r.push_back ({"comp2Enabled", on (0.25)});
    r.push_back ({"flanger2Enabled", on (0.08)});
    r.push_back ({"phaser2Enabled", on (0.08)});
    r.push_back ({"wah2Enabled", on (0.06)});
    r.push_back ({"reverbEnabled", on (0.55)});
    r.push_back ({"delayEnabled", on (0.4)});
    // Fixed at 0 and not given a small chance, so that no draw under this rule can start the test
    // generator.
    r.push_back ({"testGenEnabled", Rule::fixed (0)});
}

// The high-pass and low-pass ranges do not overlap. Since each value has its own rule, this gap is
// what keeps the filters from crossing: the delay's high-pass ends at 400 Hz and its low-pass
// begins at 2500.
void addReverbAndDelay (RuleList& r)
{
    r.push_back ({"reverbMix", range (0.1, 0.35)});
    r.push_back ({"reverbRoomSize", range (0.3, 0.85)});
    r.push_back ({"reverbDamping", range (0.3, 0.9)});
    r.push_back ({"reverbWidth", range (0.6, 1)});
    r.push_back ({"reverbHPFFreq", range (20, 300)});
    r.push_back ({"reverbLPFFreq", range (4000, 20000)});
    r.push_back ({"reverbFilterQ", range (0.5, 1.2)});
    r.push_back ({"delayMix", range (0.1, 0.35)});
    r.push_back ({"delayFeedback", range (0.1, 0.6)});
    // Left and right have separate rules, so the two sides can land on different times.
    r.push_back ({"delayLeftTime", range (80, 900)});
    r.push_back ({"delayRightTime", range (80, 900)});
    // 5 "1/4D", 7 "1/4", 8 "1/8D", 9 "1/4T", 10 "1/8", 12 "1/8T", 13 "1/16"
    r.push_back ({"delayLeftNoteValue", oneOf ({5, 7, 8, 9, 10, 12, 13})});
    r.push_back ({"delayRightNoteValue", oneOf ({5, 7, 8, 9, 10, 12, 13})});
    r.push_back ({"delayHPFFreq", range (20, 400)});
    r.push_back ({"delayLPFFreq", range (2500, 20000)});
    r.push_back ({"delayFilterQ", range (0.5, 1.2)});
}

// Both copies of each effect get the same rules through the prefix loops, so a change here reaches
// the pair. Lower and upper limits come from ranges that meet at most at one point, which keeps a
// sweep from being turned upside down.
void addModulationEffects (RuleList& r)
{
    for (const juce::String p : {"flanger", "flanger2"})
    {
        r.push_back ({p + "Mix", range (0.2, 0.6)});
        r.push_back ({p + "Feedback", range (-0.7, 0.7)});
        // The minimum stops at 3 where the maximum begins, so the two can be equal but cannot
        // swap.
        r.push_back ({p + "MinDelay", range (0.5, 3)});
        r.push_back ({p + "MaxDelay", range (3, 12)});
        r.push_back ({p + "LeftRate", range (0.1, 2)});
        r.push_back ({p + "RightRate", range (0.1, 2)});
        r.push_back ({p + "LeftNoteValue", slowNoteValues()});
        r.push_back ({p + "RightNoteValue", slowNoteValues()});
    }

    for (const juce::String p : {"phaser", "phaser2"})
    {
        r.push_back ({p + "Mix", range (0.2, 0.6)});
        r.push_back ({p + "Feedback", range (-0.7, 0.7)});
        r.push_back ({p + "MinFrequency", range (100, 600)});
        r.push_back ({p + "MaxFrequency", range (1500, 8000)});
        r.push_back ({p + "LeftRate", range (0.05, 2)});
        r.push_back ({p + "RightRate", range (0.05, 2)});
        r.push_back ({p + "LeftNoteValue", slowNoteValues()});
        r.push_back ({p + "RightNoteValue", slowNoteValues()});
    }

    for (const juce::String p : {"wah", "wah2"})
    {
        r.push_back ({p + "MinFreq", range (250, 700)});
        r.push_back ({p + "MaxFreq", range (1200, 3500)});
        r.push_back ({p + "Q", range (2, 8)});
        r.push_back ({p + "Mix", range (0.5, 1)});
    }
}

// Covers tremolo, pitch, voice and vocoder effects. Their values have rules whether or not the
// effect's own switch comes up, because the rules do not refer to one another.
void addPitchAndVoice (RuleList& r)
{
    r.push_back ({"tremoloDepth", range (0.2, 0.7)});
    r.push_back ({"tremoloLeftRate", range (1, 8)});
    r.push_back ({"tremoloRightRate", range (1, 8)});
    // 7 "1/4", 8 "1/8D", 9 "1/4T", 10 "1/8", 12 "1/8T", 13 "1/16"
    r.push_back ({"tremoloLeftNoteValue", oneOf ({7, 8, 9, 10, 12, 13})});
    r.push_back ({"tremoloRightNoteValue", oneOf ({7, 8, 9, 10, 12, 13})});

    // Zero stands three times among eight entries, so an even pick leaves the pitch unshifted in 3
    // of 8 draws.
    r.push_back ({"psSemitones", oneOf ({0, 0, 0, 12, -12, 7, -5, 5})});
    r.push_back ({"psSmoothDry", range (0.4, 0.9)});
    r.push_back ({"psOctBase", range (0.3, 0.8)});
    // The octaves next to the base are 0 with a probability of 0.6 and the outer two with 0.85,
    // which keeps most draws from stacking all the layers.
    r.push_back ({"psOctMinus1", rangeOr (0.2, 0.6, 0, 0.6)});
    r.push_back ({"psOctPlus1", rangeOr (0.2, 0.6, 0, 0.6)});
    r.push_back ({"psOctMinus2", rangeOr (0.1, 0.4, 0, 0.85)});
    r.push_back ({"psOctPlus2", rangeOr (0.1, 0.4, 0, 0.85)});

    r.push_back ({"atuneSpeed", range (0, 60)});
    r.push_back ({"atuneAmount", range (0.7, 1)});
    r.push_back ({"atuneTolerance", rangeOr (0, 25, 0, 0.5)});
    // The fixed value is the outer edge of the range, so the widest capture is the usual result
    // and narrower ones are the exception. The sharp side mirrors this with 50.
    r.push_back ({"atuneCaptureFlat", rangeOr (-50, -20, -50, 0.6)});
    r.push_back ({"atuneCaptureSharp", rangeOr (20, 50, 50, 0.6)});
    r.push_back ({"atuneHold", range (0, 0.7)});
    r.push_back ({"atuneTranspose", oneOf ({0, 0, 0, 0, 12, -12, 7, -5})});
    r.push_back ({"atuneFormant", range (0, 0.6)});
    r.push_back ({"atuneNatural", range (0, 1)});
    r.push_back ({"atuneVibRate", range (4.5, 6.5)});
    r.push_back ({"atuneVibDepth", rangeOr (10, 40, 0, 0.7)});
    r.push_back ({"atuneVibOnset", range (100, 500)});
    r.push_back ({"atuneMix", range (0.8, 1)});
    r.push_back ({"atunePolyHarmonics", oneOf ({4, 6, 8, 8, 10, 12})});
    r.push_back ({"atunePolyLowLimit", range (30, 80)});

    r.push_back ({"breathReduction", range (-20, -6)});
    r.push_back ({"breathTarget", range (-40, -22)});
    r.push_back ({"breathSensitivity", range (0.35, 0.7)});
    r.push_back ({"breathBoundary", range (3500, 6000)});
    r.push_back ({"breathMinLength", range (40, 100)});
    r.push_back ({"breathHold", range (10, 60)});
    r.push_back ({"breathFadeIn", range (15, 50)});
    r.push_back ({"breathFadeOut", range (5, 20)});
    r.push_back ({"breathAdapt", range (0.1, 0.5)});

    r.push_back ({"throatFormant", range (-5, 5)});
    r.push_back ({"throatPitch", range (-3, 3)});
    r.push_back ({"throatMix", range (0.6, 1)});

    // Voices count from 1, giving harmVoice1Interval to harmVoice4Interval. Each level is 0 with a
    // probability of 0.4, so with separate draws all four are silent in about 2.6 percent of cases
    // (0.4^4).
    for (int n = 1; n <= 4; ++n)
    {
        const auto voice = "harmVoice" + juce::String (n);
        r.push_back ({voice + "Interval", oneOf ({-7, -5, -3, -2, 2, 2, 3, 4, 4, 5, 7})});
        r.push_back ({voice + "Level", rangeOr (0.3, 0.8, 0, 0.4)});
        r.push_back ({voice + "Pan", range (-0.8, 0.8)});
    }

    r.push_back ({"harmCorrection", range (0.3, 0.9)});
    r.push_back ({"harmGlide", range (10, 80)});
    r.push_back ({"harmHumanize", range (0.2, 0.8)});
    r.push_back ({"harmFormant", range (0.1, 0.7)});
    r.push_back ({"harmWidth", range (0.6, 1.3)});
    r.push_back ({"harmWet", range (0.4, 0.9)});

    // The frequency ends at 8000 and the high cut begins at 12000, so the cut stays above the
    // working frequency. The same spacing holds for the exciter's frequency and high cut below.
    r.push_back ({"deessFrequency", range (4000, 8000)});
    r.push_back ({"deessHighCut", range (12000, 20000)});
    r.push_back ({"deessThreshold", range (-12, 6)});
    r.push_back ({"deessRatio", range (2, 8)});
    r.push_back ({"deessKnee", range (3, 9)});
    r.push_back ({"deessRange", range (3, 9)});
    r.push_back ({"deessAttack", range (0.1, 2)});
    r.push_back ({"deessHold", range (5, 20)});
    r.push_back ({"deessRelease", range (40, 120)});
    r.push_back ({"deessSensitivity", range (0.3, 0.7)});
    r.push_back ({"deessMix", range (0.7, 1)});

    r.push_back ({"airFrequency", range (2000, 6000)});
    r.push_back ({"airQ", range (0.7, 1.5)});
    r.push_back ({"airDrive", range (3, 12)});
    r.push_back ({"airEvenOdd", range (-0.8, 0.4)});
    r.push_back ({"airDensity", range (0.3, 0.8)});
    r.push_back ({"airHighCut", range (12000, 18000)});
    r.push_back ({"airHarmonics", range (-30, -14)});
    r.push_back ({"airAirFreq", range (8000, 20000)});
    r.push_back ({"airAirGain", range (1, 6)});
    r.push_back ({"airDynamics", range (0.3, 0.8)});
    r.push_back ({"airDynThreshold", range (-18, -6)});
    r.push_back ({"airDeEss", range (0.4, 0.9)});

    r.push_back ({"dblVoices", oneOf ({2, 2, 3})});
    r.push_back ({"dblDelay", range (8, 25)});
    r.push_back ({"dblSpread", range (4, 15)});
    r.push_back ({"dblDrift", range (0.2, 0.7)});
    r.push_back ({"dblDetune", range (3, 12)});
    r.push_back ({"dblWow", range (0, 0.5)});
    r.push_back ({"dblFlutter", range (0, 0.4)});
    r.push_back ({"dblLowCut", range (80, 300)});
    r.push_back ({"dblHighCut", range (5000, 14000)});
    r.push_back ({"dblDrive", range (0, 0.3)});
    r.push_back ({"dblWidth", range (0.7, 1.2)});
    r.push_back ({"dblMix", range (0.25, 0.6)});

    r.push_back ({"vocOctave", oneOf ({2, 3, 3, 4})});
    r.push_back ({"vocBands", oneOf ({12, 16, 16, 20, 24})});
    r.push_back ({"vocRelease", range (10, 80)});
    r.push_back ({"vocFormant", range (-0.4, 0.4)});
    r.push_back ({"vocUnvoiced", range (0.3, 0.8)});
    r.push_back ({"vocSibilance", range (0.2, 0.7)});
    r.push_back ({"vocDetune", range (3, 18)});
    r.push_back ({"vocMix", range (0.7, 1)});
}

// Loops give the five filters, two graphic and parametric equaliser pairs and three saturator
// bands the same limits within each kind. Their prefixes must match the ones used when the
// parameters are added.
void addToneEffects (RuleList& r)
{
    for (const juce::String p : {"flt3", "flt0", "flt1", "flt2", "flt4"})
    {
        r.push_back ({p + "HPFFreq", range (20, 250)});
        r.push_back ({p + "LPFFreq", range (2000, 20000)});
        r.push_back ({p + "FilterQ", range (0.5, 1.5)});
        r.push_back ({p + "MidGain", range (-6, 6)});
    }

    for (const juce::String p : {"geq1", "geq2"})
    {
        r.push_back ({p + "Strength", range (3, 15)});
        // The Output identifiers of geq1, geq2, peq1 and peq2 are also in getDefaultExcludedIds,
        // so these ranges matter once an identifier is taken off that list.
        r.push_back ({p + "Output", range (-6, 3)});
    }

    for (const juce::String p : {"peq1", "peq2"})
    {
        r.push_back ({p + "GlobalGain", range (3, 12)});
        r.push_back ({p + "Output", range (-6, 3)});
    }

    for (const juce::String p : {"ampLow", "ampMid", "ampHigh"})
    {
        // The span stops at 24 although the parameter goes up to 99, which keeps draws out of the
        // heaviest part.
        r.push_back ({p + "Saturation", curved (2, 24, 1.5)});
        r.push_back ({p + "PreAsymmetry", rangeOr (-0.3, 0.3, 0, 0.5)});
        r.push_back ({p + "Wet", range (0.6, 1)});
        r.push_back ({p + "Dry", rangeOr (0.1, 0.4, 0, 0.5)});
    }

    r.push_back ({"ampSatMix", range (0.7, 1)});
    // Both splits could reach the same frequencies by hand, but 150 to 500 and 2000 to 6000 keep
    // the low split under the high one in a draw.
    r.push_back ({"ampLowMidSplit", range (150, 500)});
    r.push_back ({"ampMidHighSplit", range (2000, 6000)});
    r.push_back ({"irOutputGain", range (9, 13)});
    r.push_back ({"irMix", range (0.5, 1)});
}

// The first loop covers ten compressors, made of a main, three band and one master prefix for each
// of two units. The second loop adds what exists once per unit: mode, band outputs and splits.
void addDynamicsAndOutput (RuleList& r)
{
    for (const juce::String p : {"comp", "compLow", "compMid", "compHigh", "compMaster", "comp2", "comp2Low",
                                 "comp2Mid", "comp2High", "comp2Master"})
    {
        r.push_back ({p + "Threshold", range (-30, -6)});
        r.push_back ({p + "Ratio", range (1.5, 6)});
        r.push_back ({p + "Attack", range (1, 30)});
        r.push_back ({p + "Release", range (40, 400)});
        r.push_back ({p + "Makeup", range (0, 6)});
        // No hold is the common case at 0.6; otherwise it stays within 40 ms of the 600 available.
        r.push_back ({p + "Hold", rangeOr (0, 40, 0, 0.6)});
    }

    for (const juce::String p : {"comp", "comp2"})
    {
        // Mode is drawn like a switch, with a 0.3 chance of being on.
        r.push_back ({p + "Mode", on (0.3)});
        r.push_back ({p + "LowOutput", range (-3, 3)});
        r.push_back ({p + "MidOutput", range (-3, 3)});
        r.push_back ({p + "HighOutput", range (-3, 3)});
        r.push_back ({p + "LowMidSplit", range (100, 400)});
        r.push_back ({p + "MidHighSplit", range (1500, 6000)});
    }

    r.push_back ({"globalModRate", range (0.5, 12)});
    r.push_back ({"mix", range (0.6, 1)});
    r.push_back ({"outputGain", range (-3, 0)});
    // Centred with a probability of 0.6, and otherwise moved by no more than 0.2 to either side.
    r.push_back ({"outputPan", rangeOr (-0.2, 0.2, 0, 0.6)});
    r.push_back ({"invertRight", Rule::fixed (0)});
    r.push_back ({"delayRightSamples", rangeOr (1, 30, 0, 0.7)});
}
} // namespace

// Seven of these, namely mix, outputGain, outputPan and the four equaliser outputs, also have a
// rule. Having a rule therefore does not mean that an identifier is included, and both places need
// a look when one changes.
juce::StringArray getDefaultExcludedIds()
{
    return {"pitchDetector",
            "pitchRange",
            "atuneEngine",
            "atuneMidi",
            "atuneVoice",
            "breathListen",
            "dblMonoSafe",
            "deessListen",
            "deessLookahead",
            "airListen",
            "harmDry",
            "vocMode",
            "ampAutoGain",
            "cabVolume",
            "denoiseAttack",
            "denoiseEnabled",
            "denoiseFilterBandThreshold",
            "denoiseRatio",
            "denoiseRelease",
            "geq1Output",
            "geq2Output",
            "mix",
            "outputGain",
            "outputPan",
            "peq1Output",
            "peq2Output",
            "psSmoothBlockSamples",
            "psSmoothDelayDry",
            "psSmoothIntervalSamples",
            "psPeaksLatencyMs",
            "testPlayerEnabled"};
}

// atuneVoice appears here and among the excluded identifiers, so the two lists are not disjoint.
juce::StringArray getModeChoiceIds()
{
    return {"flangerMode", "flanger2Mode", "phaserMode", "phaser2Mode", "testGenType", "atuneVoice"};
}

// Each identifier occurs once in the result, so the order of the six calls does not decide which
// rule an identifier gets. Keep it so when adding rules, because a repeated identifier would be
// passed to setRule twice.
std::vector<std::pair<juce::String, qs::RandomizationRule>> buildDefaultRandomizationRules()
{
    RuleList rules;
    // Matches the total exactly: 31 + 16 + 40 + 100 + 45 + 78 = 310. It only saves reallocations,
    // so a list that outgrows it still works.
    rules.reserve (310);
    addEffectSwitches (rules);
    addReverbAndDelay (rules);
    addModulationEffects (rules);
    addPitchAndVoice (rules);
    addToneEffects (rules);
    addDynamicsAndOutput (rules);
    return rules;
}

void applyDefaultRandomizationRules (qsRandomizationManager& manager)
{
    // The loop keeps the returned list alive until it ends, so the references to id and rule stay
    // valid for each setRule call.
    for (const auto& [id, rule] : buildDefaultRandomizationRules())
        manager.setRule (id, rule);
}
} // namespace qs::core
