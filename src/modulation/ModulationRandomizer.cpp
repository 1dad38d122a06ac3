/*
 * Randomises a modulation setup section by section, drawing from one generator state that the
 * caller owns. Each section first settles its on/off switch, where toggling is allowed, and then
 * changes values only if its source is on. The formula section comes last because the choice of a
 * formula file depends on which other sources ended up enabled. Draws are made in a fixed code
 * order, so adding, removing or moving one changes the result that a given seed produces for the
 * settings after it.
 */
#include "modulation/ModulationRandomizer.h"

#include "formula/FormulaLibrary.h"
#include "modulation/FormulaFilePicking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace qs::modulation
{
namespace
{
namespace mf = qs::dsp::mathformula;

// The draws of one randomisation; their order decides which numbers each setting receives.
class Draws
{
public:
    // Keeps a reference to the caller's state, so draws made here and by other users of the same
    // generator continue one sequence.
    Draws (std::uint64_t& generatorState, float amount) : state (generatorState), a (amount) {}

    // A 48-bit linear congruential step, the same recurrence that juce::Random uses; the mask
    // keeps the state within 48 bits.
    void advance() noexcept { state = (state * 0x5DEECE66Dull + 11u) & ((1ull << 48) - 1u); }

    float u() noexcept
    {
        advance();
        // Takes bits 16 to 47, the upper 32 of the state, as a fraction of 2^32. The cap below
        // matters because a double just under 1 could round up to 1.0f when narrowed to float.
        const auto value = (double)(std::uint32_t) (state >> 16) / 4294967296.0;
        return (float)std::min (value, 0.9999999);
    }

    // As u() stays below 1, an amount of 0 never succeeds and an amount of 1 always does.
    bool chance() noexcept { return u() < a; }

    int pick (int n) noexcept
    {
        advance();
        // Scaling by n and keeping the high 32 bits gives 0..n-1: for n = 3, a draw halfway
        // through its range gives 1.5, hence 1.
        return (int)(((std::uint64_t) (std::uint32_t) (state >> 16) * (std::uint64_t)n) >> 32);
    }

    bool coin() noexcept
    {
        advance();
        return ((state >> 46) & 1u) != 0;
    }

    bool bit47() noexcept
    {
        advance();
        return ((state >> 47) & 1u) != 0;
    }

    // Moves old towards a fresh value in lo..hi by the amount. With amount 0.5, old 0.2, range
    // 0..1 and a draw of 0.6 the result is 0.3 + 0.1 = 0.4. A draw is used up even when the amount
    // is 0.
    float blend (float old, float lo, float hi) noexcept
    {
        return (lo + (hi - lo) * u()) * a + (1.0f - a) * old;
    }

    // Small amounts can round back to the old value: old 4 in 0..15 with amount 0.1 and a draw of
    // 0.5 gives 4.35, hence 4. The clamp pulls an old value from outside lo..hi into the range,
    // whatever the amount.
    int blendInt (int old, int lo, int hi) noexcept
    {
        return std::clamp ((int)std::round (blend ((float)old, (float)lo, (float)hi)), lo, hi);
    }

    // Can switch a flag off but never on. At full amount a set flag survives about half the time.
    // The draw comes before the test of old, so the sequence does not depend on the flag.
    bool thin (bool old) noexcept
    {
        const float value = u();
        return old && value > a / 2.0f;
    }

    // Switches on with probability p * a and otherwise leaves the old state to thin(), which takes
    // a second draw. For p = 0.4 and amount 1, an off switch comes on in 40% of cases and an on
    // switch stays on in about 70%.
    bool switchDraw (float p, bool old) noexcept
    {
        const float value = u();
        return value < p * a ? true : thin (old);
    }

    // A random walk over the points, blended into the old values.
    void walk (float* points, int count) noexcept
    {
        float s = u();
        for (int i = 0; i < count; ++i)
        {
            // Neighbouring targets differ by at most 0.075, which gives a smooth contour rather
            // than noise. The walk uses count + 1 draws, whatever the old points hold.
            s = std::clamp (s + (u() - 0.5f) * 0.15f, 0.0f, 1.0f);
            points[i] = (1.0f - a) * points[i] + a * s;
        }
    }

    float amount() const noexcept { return a; }

private:
    std::uint64_t& state;
    float a;
};

// The remembered result of checking one text; variables has one bit per formula variable, tested
// with the mf::var constants as bit numbers.
struct FormulaVerdict
{
    bool valid = false;
    std::uint16_t variables = 0;
};

// Whether a text compiles and which variables it reads, remembered per text.
FormulaVerdict judgeFormula (const juce::String& text)
{
    static std::mutex lock;
    static std::map<juce::String, FormulaVerdict> verdicts;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = verdicts.find (text);
        if (found != verdicts.end())
            return found->second;
    }
    // The check runs without the lock, so a slow compile does not hold up other lookups. Two
    // threads may then judge the same text at once, and the later one overwrites the entry.
    auto program = std::make_unique<mf::CompiledFormula>();
    program->clear();
    FormulaVerdict verdict;
    verdict.valid = mf::checkFormula (text, *program).ok;
    verdict.variables = program->variableMask;
    const std::lock_guard<std::mutex> guard (lock);
    // Emptying the whole map bounds the cache at 4097 entries; a dropped text is simply checked
    // again when it next turns up.
    if (verdicts.size() > 4096)
        verdicts.clear();
    verdicts[text] = verdict;
    return verdict;
}

// Recognises both slash styles and a drive letter such as "C:" on whatever platform this runs,
// since it looks only at the first two characters.
bool isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/') || path.startsWithChar ('\\') || (path.length() > 1 && path[1] == ':');
}

// Replaces the formula with a random one from the folder of the current file, or from the
// modulation formula folder when the current name is not absolute. Settings change only once a
// text has been picked and compiled.
void pickFormulaFile (ModulationSettings& s, std::uint64_t& generator, bool keepKnobs)
{
    const auto current = juce::String::fromUTF8 (s.formulaFile);
    juce::File folder;
    if (isAbsolute (current))
    {
        // When the stored path does not resolve, its own text still supplies the folder, with
        // backslashes turned into slashes first.
        const auto resolved = mf::resolveFormulaFile (current);
        folder = juce::File (resolved.isNotEmpty() ? resolved : current.replaceCharacter ('\\', '/'))
                     .getParentDirectory();
    }
    else
    {
        folder = mf::getFormulaFolder (mf::FormulaKind::Modulation);
    }

    // Turns down formulas that read a source which is switched off. It looks at the switches as
    // they are now, so they must already have been randomised.
    const auto accept = [&s] (const juce::String& text)
    {
        const auto verdict = judgeFormula (text);
        const auto reads = [&verdict] (int variable) { return (verdict.variables & (1u << variable)) != 0; };
        return verdict.valid && (!reads (mf::varLfo) || s.lfoEnabled) &&
               (!reads (mf::varStep) || s.stepEnabled) && (!reads (mf::varKey) || s.keyEnvEnabled) &&
               (!reads (mf::varEnv) || s.envEnabled);
    };
    juce::String text;
    const auto path = qs::pickRandomFormulaFile (folder, current, generator, accept, &text);
    if (path.isEmpty())
        return;
    // The name and knob defaults follow only after a successful compile, so a failure leaves the
    // old name, text and knobs together.
    if (compileFormula (s, text).ok)
    {
        setFormulaFileName (s, path);
        if (!keepKnobs)
            for (int k = 0; k < numFormulaKnobs; ++k)
                mf::readKnobDefault (text, k, s.exprKnobs[k]);
    }
}
} // namespace

void randomizeModulationSettings (ModulationSettings& s, std::uint64_t& generator, float amount, int kind,
                                  bool allowToggle)
{
    // The negated test sends NaN to 0 along with negative amounts.
    if (!(amount >= 0.0f))
        amount = 0.0f;
    amount = std::min (amount, 1.0f);
    Draws d (generator, amount);
    // Bits 0 to 63 live in the first mask and higher ones in the second: bit 67 is bit 3 of
    // nonRandomizableMask2.
    const auto excluded = [&s] (int bit)
    {
        return bit < 64 ? ((s.nonRandomizableMask >> bit) & 1u) != 0
                        : ((s.nonRandomizableMask2 >> (bit - 64)) & 1u) != 0;
    };
    // Kinds 5 and 6 redraw only the shape of a source, so they never flip its switch and do
    // nothing while that source is off.
    const bool toggles = allowToggle && kind != 5 && kind != 6;
    const bool onlyShape = kind == 5 || kind == 6;

    if (kind == 0)
    {
        // The exclusion test comes first and short-circuits, so an excluded setting uses no draws.
        // Changing the masks therefore also changes the numbers that later settings receive for
        // the same seed.
        if (!excluded (43) && d.chance())
            s.mappingMode = d.pick (3);
        if (!excluded (67))
            s.modSmoothMs = d.blend (s.modSmoothMs, 0.0f, 100.0f);
    }

    if (kind == 0 || kind == 1)
    {
        if (toggles && !excluded (9))
            s.lfoEnabled = d.switchDraw (0.8f, s.lfoEnabled);
        // Tests the switch after it may have been redrawn: a source turned on just now gets new
        // values in the same call, and one turned off keeps its old ones.
        if (s.lfoEnabled)
        {
            if (!excluded (2))
                s.lfoDepth = d.blend (s.lfoDepth, 0.0f, 1.0f);
            // One exclusion bit guards both the free rate and the note value, so they are locked
            // or redrawn together.
            if (!excluded (1))
            {
                s.rate = d.blend (s.rate, 0.0f, 1.0f);
                s.noteValueIndex = d.blendInt (s.noteValueIndex, 0, 15);
            }
            if (!excluded (3))
                s.phase = d.blend (s.phase, 0.0f, 1.0f);
            if (!excluded (4))
                s.smoothing = d.blend (s.smoothing, 0.0f, 1.0f);
            if (!excluded (0) && d.chance())
                s.waveform = d.pick (9);
            if (!excluded (6))
                s.chaosAmount = d.blend (s.chaosAmount, 0.0f, 1.0f);
            if (!excluded (7))
                s.perlinOctaves = d.blend (s.perlinOctaves, 0.0f, 1.0f);
            if (!excluded (8))
                s.perlinOffset = d.blend (s.perlinOffset, 0.0f, 1.0f);
            if (!excluded (5) && d.chance())
                s.lfoCombineMode = d.pick (5);
            if (!excluded (62) && d.chance())
                s.lfoQuantize = d.thin (s.lfoQuantize);
            if (!excluded (65) && d.chance())
                s.lfoRetrigger = d.coin();
        }
    }

    if (kind == 0 || kind == 2)
    {
        if (toggles && !excluded (17))
            s.envEnabled = d.switchDraw (0.4f, s.envEnabled);
        if (s.envEnabled)
        {
            if (!excluded (10))
                s.envAttackMs = d.blend (s.envAttackMs, 1.0f, 100.0f);
            if (!excluded (11))
                s.envReleaseMs = d.blend (s.envReleaseMs, 10.0f, 1000.0f);
            if (!excluded (12))
                s.envThreshold = d.blend (s.envThreshold, 0.0f, 0.5f);
            if (!excluded (13))
                s.envAmount = d.blend (s.envAmount, 0.5f, 4.0f);
            if (!excluded (14))
            {
                // The powers of ten spread the draws evenly in pitch, v over 20 to 2000 and w over
                // 200 to 20000.
                const float v = 20.0f * std::pow (10.0f, 2.0f * d.u());
                const float w = 200.0f * std::pow (10.0f, 2.0f * d.u());
                // Taking min and max keeps the high-pass target at least an octave below the
                // low-pass one. For v = 400 and w = 300 the targets are 150 and 800. Blending
                // preserves that gap if the old pair had it.
                s.envHpFreq = (1.0f - amount) * s.envHpFreq + amount * std::min (w / 2.0f, v);
                s.envLpFreq = (1.0f - amount) * s.envLpFreq + amount * std::max (2.0f * v, w);
            }
            // Only sources 0 and 2 are ever drawn.
            if (!excluded (15) && d.chance())
                s.envSource = d.coin() ? 0 : 2;
            if (!excluded (16) && d.chance())
                s.envCombineMode = d.pick (5);
            if (d.chance())
                s.envInvert = d.coin();
            if (!excluded (63) && d.chance())
                s.envQuantize = d.thin (s.envQuantize);
        }
    }

    if (kind == 0 || kind == 3 || kind == 5)
    {
        if (toggles && !excluded (26))
            s.stepEnabled = d.switchDraw (0.4f, s.stepEnabled);
        if (s.stepEnabled)
        {
            if (!onlyShape)
            {
                if (!excluded (18) && d.chance())
                    s.stepMode = d.u() >= 0.5f ? 1 : 0;
                if (!excluded (46) && d.chance())
                {
                    const float value = d.u();
                    // The thresholds are cumulative, giving directions 0 to 4 weights of 55, 15,
                    // 15, 8 and 7 percent.
                    s.stepDirection = value < 0.55f   ? 0
                                      : value < 0.7f  ? 1
                                      : value < 0.85f ? 2
                                      : value < 0.93f ? 3
                                                      : 4;
                }
                if (!excluded (19))
                    s.stepLength = d.blendInt (s.stepLength, 2, 16);
                if (!excluded (20))
                {
                    s.stepRate = d.blend (s.stepRate, 0.0f, 1.0f);
                    s.stepNoteValueIndex = d.blendInt (s.stepNoteValueIndex, 0, 15);
                }
                if (!excluded (21))
                    s.stepSmoothing = d.blend (s.stepSmoothing, 0.0f, 1.0f);
                if (!excluded (22))
                {
                    s.stepAmount = d.blend (s.stepAmount, 0.5f, 1.0f);
                    s.modSemitoneRange = d.blendInt (s.modSemitoneRange, 3, 24);
                }
                if (!excluded (23) && d.chance())
                    s.stepPolarity = d.bit47() ? 1 : 0;
                if (!excluded (44) && d.chance())
                    s.stepQuantize = d.u() < 0.3f;
                // Scale and semitone range are shared with the input section, which can draw them
                // again later in a full randomisation.
                if (!excluded (45) && d.chance())
                    s.modScale = d.pick (15);
                if (!excluded (24) && d.chance())
                    s.stepCombineMode = d.pick (5);
                if (!excluded (66) && d.chance())
                    s.stepRetrigger = d.coin();
            }
            if (kind != 6 && !excluded (25))
            {
                // Goes through the whole array and not just the first stepLength entries, so the
                // number of draws here does not vary with the length.
                for (auto& step : s.steps)
                {
                    step.start = d.blend (step.start, 0.0f, 1.0f);
                    step.end = d.blend (step.end, 0.0f, 1.0f);
                    step.curve = d.blend (step.curve, -1.0f, 1.0f);
                }
                d.walk (s.stepPencil, numPencilPoints);
                // Only heights are drawn; the nodes keep their horizontal positions.
                // normalizeStepNodes must follow, because with linked ends the last height has to
                // be copied from the first again.
                const int count = std::clamp (s.stepNodeCount, 0, maxCurveNodes);
                for (int i = 0; i < count; ++i)
                    s.stepNodes[i].y = d.blend (s.stepNodes[i].y, 0.0f, 1.0f);
                normalizeStepNodes (s);
            }
        }
    }

    if (kind == 0 || kind == 4 || kind == 6)
    {
        if (toggles && !excluded (42))
            s.keyEnvEnabled = d.switchDraw (0.3f, s.keyEnvEnabled);
        if (s.keyEnvEnabled)
        {
            if (!onlyShape)
            {
                if (!excluded (27))
                    s.keyEnvDelayMs = d.blend (s.keyEnvDelayMs, 0.0f, 300.0f);
                if (!excluded (28))
                    s.keyEnvAttackMs = d.blend (s.keyEnvAttackMs, 0.0f, 500.0f);
                if (!excluded (29))
                    s.keyEnvHoldMs = d.blend (s.keyEnvHoldMs, 0.0f, 300.0f);
                if (!excluded (30))
                    s.keyEnvDecayMs = d.blend (s.keyEnvDecayMs, 20.0f, 820.0f);
                if (!excluded (31))
                    s.keyEnvSustain = d.blend (s.keyEnvSustain, 0.0f, 1.0f);
                if (!excluded (32))
                    s.keyEnvReleaseMs = d.blend (s.keyEnvReleaseMs, 20.0f, 1520.0f);
                if (!excluded (33))
                    s.keyEnvAmount = d.blend (s.keyEnvAmount, 0.5f, 1.0f);
                if (!excluded (34) && d.chance())
                    s.keyEnvCombineMode = d.pick (5);
                if (!excluded (35) && d.chance())
                    s.keyEnvMode = d.pick (3);
                if (!excluded (36) && d.chance())
                    s.keyEnvLoopEnabled = d.coin();
                if (!excluded (64) && d.chance())
                    s.keyEnvQuantize = d.thin (s.keyEnvQuantize);
                if (!excluded (40) && d.chance())
                    s.keyEnvMsegConnected = d.coin();
                if (!excluded (41))
                    s.keyEnvMsegSmoothing = d.blend (s.keyEnvMsegSmoothing, 0.0f, 1.0f);
                if (!excluded (37))
                    s.keyEnvLengthMs = d.blend (s.keyEnvLengthMs, 100.0f, 8000.0f);
                if (!excluded (38))
                    for (auto& length : s.keyEnvMsegLength)
                        length = d.blend (length, 20.0f, 1520.0f);
            }
            // Curves, levels, the pixel contour and the loop points share one exclusion bit and
            // are redrawn together.
            if (kind != 5 && !excluded (39))
            {
                s.keyEnvAttackCurve = d.blend (s.keyEnvAttackCurve, -1.0f, 1.0f);
                s.keyEnvDecayCurve = d.blend (s.keyEnvDecayCurve, -1.0f, 1.0f);
                s.keyEnvReleaseCurve = d.blend (s.keyEnvReleaseCurve, -1.0f, 1.0f);
                for (auto& curve : s.keyEnvMsegCurve)
                    curve = d.blend (curve, -1.0f, 1.0f);
                for (auto& level : s.keyEnvMsegLevel)
                    level = d.blend (level, 0.0f, 1.0f);
                for (auto& level : s.keyEnvMsegEndLevel)
                    level = d.blend (level, 0.0f, 1.0f);
                d.walk (s.keyEnvPixel, numPixelLevels);
                // Sorting the two draws keeps the loop start at or before its end, provided the
                // old pair was in order. Draws of 0.7 and 0.2 at amount 0.5, from an old loop of 0
                // to 1, give 0.1 to 0.85.
                const float u1 = d.u();
                const float u2 = d.u();
                s.keyEnvLoopStart = (1.0f - amount) * s.keyEnvLoopStart + amount * std::min (u1, u2);
                s.keyEnvLoopEnd = (1.0f - amount) * s.keyEnvLoopEnd + amount * std::max (u1, u2);
            }
        }
    }

    if (kind == 0 || kind == 7)
    {
        if (toggles && !excluded (51))
            s.inputEnabled = d.switchDraw (0.3f, s.inputEnabled);
        if (s.inputEnabled)
        {
            if (!excluded (47))
                s.inputNoteAmount = d.blend (s.inputNoteAmount, -0.5f, 0.5f);
            if (!excluded (48))
                s.inputVelocityAmount = d.blend (s.inputVelocityAmount, -0.5f, 0.5f);
            if (!excluded (49))
                s.inputRandomAmount = d.blend (s.inputRandomAmount, -0.5f, 0.5f);
            if (!excluded (50) && d.chance())
                s.inputRandomScope = d.u() >= 0.75f ? 1 : 0;
            if (!excluded (68))
                s.inputSmoothMs = d.blend (s.inputSmoothMs, 0.0f, 100.0f);
            if (!excluded (52) && d.chance())
                s.inputQuantize = d.thin (s.inputQuantize);
            // Read again after the possible thinning above, so scale and range change only while
            // the input is still quantised.
            if (s.inputQuantize)
            {
                if (!excluded (53) && d.chance())
                    s.modScale = d.pick (15);
                if (!excluded (54))
                    s.modSemitoneRange = d.blendInt (s.modSemitoneRange, 1, 24);
            }
        }
    }

    if (kind == 0 || kind == 8)
    {
        if (toggles && !excluded (55))
            s.exprEnabled = d.switchDraw (0.15f, s.exprEnabled);
        if (s.exprEnabled)
        {
            if (!excluded (61))
            {
                const bool drawn = d.chance();
                // Without a valid program a file is picked whatever the draw says. Excluding the
                // knobs (bit 60) also stops the new file's defaults from replacing them.
                if (drawn || s.formulaProgram.valid == 0)
                    pickFormulaFile (s, generator, excluded (60));
            }
            if (!excluded (60))
                for (auto& knob : s.exprKnobs)
                    knob = std::clamp (d.blend (knob, 0.0f, 1.0f), 0.0f, 1.0f);
            // Has to come after the knobs are final, because the measured range of the formula
            // depends on their values.
            updateFormulaAnnotations (s);
            if (!excluded (57))
                s.exprDepth = d.blend (s.exprDepth, 0.0f, 1.0f);
            if (!excluded (58) && d.chance())
                s.exprCombineMode = d.pick (5);
            if (!excluded (59) && d.chance())
                s.exprQuantize = d.thin (s.exprQuantize);
        }
    }
}

// Runs the draws on a copy of the seed and writes the final state back, so the framework generator
// carries on where they stopped. Without the write-back, repeated calls would give the same
// numbers.
void randomizeModulationSettings (ModulationSettings& settings, juce::Random& generator, float amount,
                                  int kind, bool allowToggle)
{
    auto state = (std::uint64_t)generator.getSeed();
    randomizeModulationSettings (settings, state, amount, kind, allowToggle);
    generator.setSeed ((juce::int64)state);
}
} // namespace qs::modulation
