/*
 * Works out the modulator window's decisions as plain functions of their arguments: randomize
 * masks, sizes and rectangles, which switches are available, the link menu, section resets, and
 * the contents of preset and formula files. Lengths are scaled once from the metrics and then
 * shared by the width estimates, the window layout and the section grid, so these agree with each
 * other. The preset writer and reader form a pair, as do the formula text writer and reader. The
 * only lasting state is two constant lists built on first use; resets and flag clearing change the
 * settings passed in.
 */
#include "gui/modulation/ModulatorWindowRules.h"

#include "core/BinaryXml.h"
#include "core/BoundedRead.h"
#include "formula/FormulaLibrary.h"
#include "modulation/ModulationSettingsXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui::modulator
{
namespace mod = qs::modulation;

const juce::StringArray& randomizeIds()
{
    // An id's position is its bit number in Masks, so inserting or reordering entries changes what
    // existing masks mean; new ids belong at the end. MOD_ENV_QUANTIZE at 63 is the last bit of
    // the low word, and MOD_KEYENV_QUANTIZE at 64 is the first of the high one.
    static const juce::StringArray ids{"MOD_WAVEFORM",        "MOD_RATE",
                                       "MOD_LFO_DEPTH",       "MOD_PHASE",
                                       "MOD_SMOOTHING",       "MOD_LFO_COMBINE",
                                       "MOD_CHAOS_AMOUNT",    "MOD_PERLIN_OCTAVES",
                                       "MOD_PERLIN_OFFSET",   "MOD_LFO_ENABLE",
                                       "MOD_ENV_ATTACK",      "MOD_ENV_RELEASE",
                                       "MOD_ENV_THRESHOLD",   "MOD_ENV_AMOUNT",
                                       "MOD_ENV_FILTER",      "MOD_ENV_SOURCE",
                                       "MOD_ENV_COMBINE",     "MOD_ENV_ENABLE",
                                       "MOD_STEP_MODE",       "MOD_STEP_LENGTH",
                                       "MOD_STEP_RATE",       "MOD_STEP_SMOOTH",
                                       "MOD_STEP_AMOUNT",     "MOD_STEP_POLARITY",
                                       "MOD_STEP_COMBINE",    "MOD_STEP_VALUES",
                                       "MOD_STEP_ENABLE",     "MOD_KEYENV_DELAY",
                                       "MOD_KEYENV_ATTACK",   "MOD_KEYENV_HOLD",
                                       "MOD_KEYENV_DECAY",    "MOD_KEYENV_SUSTAIN",
                                       "MOD_KEYENV_RELEASE",  "MOD_KEYENV_AMOUNT",
                                       "MOD_KEYENV_COMBINE",  "MOD_KEYENV_MODE",
                                       "MOD_KEYENV_LOOP",     "MOD_KEYENV_LENGTH",
                                       "MOD_KEYENV_MSEGLEN",  "MOD_KEYENV_SHAPE",
                                       "MOD_KEYENV_CONNECT",  "MOD_KEYENV_MSEGSMOOTH",
                                       "MOD_KEYENV_ENABLE",   "MOD_MAPPING",
                                       "MOD_STEP_QUANTIZE",   "MOD_SCALE",
                                       "MOD_STEP_DIRECTION",  "MOD_INPUT_NOTE",
                                       "MOD_INPUT_VELOCITY",  "MOD_INPUT_RANDOM",
                                       "MOD_INPUT_SCOPE",     "MOD_INPUT_ENABLE",
                                       "MOD_INPUT_QUANTIZE",  "MOD_INPUT_SCALE",
                                       "MOD_RANGE",           "MOD_EXPR_ENABLE",
                                       "MOD_EXPR_FORMULA",    "MOD_EXPR_DEPTH",
                                       "MOD_EXPR_COMBINE",    "MOD_EXPR_QUANTIZE",
                                       "MOD_EXPR_KNOBS",      "MOD_EXPR_FILE",
                                       "MOD_LFO_QUANTIZE",    "MOD_ENV_QUANTIZE",
                                       "MOD_KEYENV_QUANTIZE", "MOD_LFO_RETRIGGER",
                                       "MOD_STEP_RETRIGGER",  "MOD_SMOOTH",
                                       "MOD_INPUT_SMOOTH"};
    return ids;
}

int randomizeIdIndex (const juce::String& id)
{
    // An unknown id gives -1, which isRandomizableIn() answers with true.
    return randomizeIds().indexOf (id);
}

Masks masksFromFlags (const std::function<bool (const juce::String&)>& isRandomizable)
{
    // A set bit means the id is excluded from randomizing, so empty masks leave everything
    // randomizable.
    Masks masks;
    const auto& ids = randomizeIds();
    for (int i = 0; i < ids.size() && i < 128; ++i)
        if (!isRandomizable (ids[i]))
        {
            // The one must be 64 bits wide before the shift; a plain int cannot be shifted this
            // far.
            if (i < 64)
                masks.low |= std::uint64_t{1} << i;
            else
                masks.high |= std::uint64_t{1} << (i - 64);
        }
    return masks;
}

bool isRandomizableIn (const Masks& masks, int index)
{
    // An index without a bit counts as randomizable, in line with a clear bit.
    if (index < 0 || index >= 128)
        return true;
    const auto word = index < 64 ? masks.low : masks.high;
    // Index 66 reads bit 2 of the high word.
    return ((word >> (index % 64)) & 1u) == 0;
}

const juce::StringArray& combineOperatorSymbols()
{
    // The position of a symbol is the combine mode stored in the settings, so the order is fixed.
    // The escaped entries go through fromUTF8 because JUCE's plain string constructor expects
    // ASCII.
    static const juce::StringArray symbols{"+", "-", juce::String::fromUTF8 ("\xc3\x97"),
                                           juce::String::fromUTF8 ("\xc3\xb7"),
                                           juce::String::fromUTF8 ("\xc3\xb8")};
    return symbols;
}

namespace
{
// The scaled lengths behind all layout here. Each is truncated to whole pixels on its own, so sums
// must be built from these values and not by scaling a total, or edges drift apart by a pixel.
struct Lengths
{
    explicit Lengths (const Metrics& m) : s (m.scale)
    {
        t = n (5);
        o = n (8);
        d = (int)(s * m.rowHeight);
        k = (int)(s * m.knobSize);
        c = n (22);
        // What a section needs in height besides its knob: 22 + 24 + 32 = 78 at scale 1.
        g = n (22) + n (24) + 4 * n (8);
        // Never smaller than a knob, which computeLayout() relies on when it stacks the rows.
        m90 = std::max ((int)(s * m.wide90), k);
        w100 = (int)(s * m.wide100);
    }
    int n (float v) const { return (int)(v * s); }
    float s;
    int t, o, d, k, c, g, m90, w100;
};

int leftWidth (const Lengths& l, bool shown)
{
    // Each value is the width one row of controls needs, and the widest wins. The last two count
    // only with the key sections shown. p3 reaches to the centre of the sixth envelope column,
    // five and a half columns of 64, plus half a knob. At scale 1 with a knob of 48, p1 is 383 and
    // p3 is 487, so the column is 399 wide without the key sections and 503 with them.
    const int p1 = (2 * l.t + 3 * l.k) * 2 + l.t + (2 * l.t + l.n (48)) - l.o + l.n (20);
    const int p2 = 3 * l.t + 2 * l.n (64) + l.n (75);
    const int p3 = l.k + l.t + (2 * l.t + l.n (48)) + (l.n (64) * 11) / 2 + l.k / 2;
    const int p4 = 4 * l.t + l.n (64) + l.n (56) + l.n (100) + l.n (96);
    return 2 * l.o + (shown ? std::max ({p1, p2, p3, p4}) : std::max (p1, p2));
}

int rightWidth (const Lengths& l, bool shown)
{
    // r1 and r2 count only while the input section is shown; without it the envelope section is
    // alone in this column and r3 and r4 decide.
    const int r1 = l.n (64) + 3 * l.t + l.n (30) + l.n (84);
    const int r2 = 4 * l.k + 3 * l.t;
    const int r3 = 4 * (l.k + l.t) + 2 * l.t + l.n (48) + l.w100;
    const int r4 = l.n (64) + 3 * l.t + l.n (90) + l.n (65);
    return 2 * l.o + (shown ? std::max ({r1, r2, r3, r4}) : std::max (r3, r4));
}

int headerBottom (const Lengths& l)
{
    // The y where the first row of sections starts, 178 at scale 1. With a knob of 48 the readouts
    // end at 143, above it.
    return l.t + l.c + 4 * l.t + l.n (56) + l.n (75);
}
} // namespace

int readoutWidth (const juce::Font& font, const juce::StringArray& texts)
{
    // A label's text area lies inside its border of 5 on each side.
    float widest = 0.0f;
    // An empty list, or one of empty texts, leaves the width at 0 and the result at 0, so
    // computeLayout() falls back to its minimum. A widest text of 62.3 gives 63 + 10 + 1 = 74.
    for (const auto& text : texts)
        widest = std::max (widest, font.getStringWidthFloat (text));
    return widest > 0.0f ? (int)std::ceil (widest) + 2 * 5 + 1 : 0;
}

int preferredWidth (const Metrics& metrics, bool shown)
{
    const Lengths l (metrics);
    // Both columns plus three gaps, but not below the fixed minimums. At scale 1 with a knob of 48
    // and wide100 of 100, the shown window needs 15 + 503 + 386 = 904, which exceeds 820.
    return std::max (
        {3 * l.t + leftWidth (l, shown) + rightWidth (l, shown), l.n (shown ? 820.0f : 560.0f), l.n (730)});
}

int preferredHeight (const Metrics& metrics, bool shown)
{
    // Runs the real layout so that height and placement cannot disagree. The panel knob flag and
    // the empty strip size affect header rectangles only, not the section bottoms read here.
    const auto layout = computeLayout (metrics, shown, true, preferredWidth (metrics, shown), {0, 0});
    const Lengths l (metrics);
    return (shown ? layout.keyEnvelope.getBottom() : layout.formula.getBottom()) + l.t;
}

Layout computeLayout (const Metrics& metrics, bool shown, bool hasPanelKnobs, int width,
                      juce::Point<int> stripSize, ReadoutWidths readouts)
{
    const Lengths l (metrics);
    const int t = l.t, o = l.o, k = l.k, c = l.c, g = l.g, d = l.d;
    // The left column keeps its needed width and the right one takes the rest, so extra window
    // width goes to the right. Sections that are not shown keep empty rectangles.
    const int lw = leftWidth (l, shown);
    const int C = headerBottom (l);
    Layout r;
    r.width = width;
    const int W = width;
    r.lfo = {t, C, lw, k + g};
    if (shown)
        r.input = {2 * t + lw, C, W - 3 * t - lw, k + g};
    // Clears the taller section of the row above. With the key sections hidden that is the
    // envelope at g + m90, and since m90 is at least k the LFO section is cleared too.
    r.steps = {t, C + t + g + (shown ? k : l.m90), W - 2 * t, g + 2 * k + t};
    r.formula = {t, r.steps.getBottom() + t, W - 2 * t, k + g};
    if (shown)
    {
        // Must match the rows that KeyedEnvelopeSection::layout() places. At scale 1 with a knob
        // of 48 the height is 226, while the knob row runs from 162 to 210, which leaves 16 below
        // it.
        r.keyEnvelope = {t, r.formula.getBottom() + t, lw, k + c + l.n (80) + l.n (12) + 5 * o + l.n (24)};
        r.envelope = {2 * t + lw, r.keyEnvelope.getY(), W - 3 * t - lw, g + l.m90};
    }
    else
        r.envelope = {2 * t + lw, C, W - 3 * t - lw, g + l.m90};
    r.height = (shown ? r.keyEnvelope.getBottom() : r.formula.getBottom()) + t;

    // Header.
    const int band = l.n (56) / 2;
    // The header has two bands of half of 56 each. The strip is centred in the first and then
    // raised by 4.
    r.strip = {t, t + (band - stripSize.y) / 2 - l.n (4), stripSize.x, stripSize.y};
    r.close = {W - t - l.n (25), t + (band - d) / 2 - l.n (4), l.n (25), d};
    r.title = {r.strip.getRight() + t, t, r.close.getX() - t - (r.strip.getRight() + t), band};
    const int rowY = t + band + (band - d) / 2;
    const int bw = l.n (46);
    r.copy = {t, rowY, bw, d};
    r.paste = {r.copy.getRight() + t, rowY, bw, d};
    r.undo = {r.paste.getRight() + l.n (12), rowY, bw, d};
    r.redo = {r.undo.getRight() + t, rowY, bw, d};
    r.save = {r.redo.getRight() + l.n (12), rowY, bw, d};
    r.load = {r.save.getRight() + t, rowY, bw, d};
    r.resetFlags = {W - t - l.n (88), rowY, l.n (88), d};
    r.push = {W - 2 * t - l.n (88) - l.n (100), rowY, l.n (100), d};
    const int linkX = r.load.getRight() + l.n (12);
    // Takes the space between Load and Push, held between 90 and 160, where the minimum wins if
    // space runs out. At scale 1 and width 730 it starts at 332 and Push at 532, so 188 is free
    // and 160 is used.
    r.linkGroup = {linkX, rowY, std::max (l.n (90), std::min (l.n (160), r.push.getX() - l.n (12) - linkX)),
                   d};

    // Below both header bands: 56 + 15 = 71 at scale 1.
    const int knobY = l.n (56) + 3 * t;
    const auto column = [&] (int i) { return juce::Rectangle<int> (t + i * (k + t), knobY, k, k); };
    r.centre = column (0);
    // Without the panel knobs the range and smoothing knobs move up next to the centre knob.
    const int shift = hasPanelKnobs ? 0 : 2;
    if (hasPanelKnobs)
    {
        r.panelRate = column (1);
        r.panelDepth = column (2);
    }
    r.range = column (3 - shift);
    r.smooth = column (4 - shift);
    const int underY = knobY + k + l.n (2);
    if (hasPanelKnobs)
        r.mapping = {2 * t + k, underY, t + 2 * k, c};
    // Spans the range and smoothing knobs above it, two knobs and the gap between them.
    r.scaleChoice = {r.range.getX(), underY, t + 2 * k, c};
    if (!hasPanelKnobs)
        r.mapping = {r.smooth.getRight() + t, underY, t + 2 * k, c};
    // Both cases come to 4 * (k + t): without the panel knobs, the mapping choice beside the
    // smoothing knob takes up the two freed columns. The readouts and plot therefore start at the
    // same x either way, 270 with a knob of 48 at scale 1. A change to one branch needs the same
    // change in the other.
    const int a = hasPanelKnobs ? 4 * (k + t) : 2 * (k + t) + (t + 2 * k) + t;
    const int readX = 2 * t + k + a;
    r.baseReadout = {readX, underY, std::max (l.n (80), readouts.base), c};
    r.modReadout = {r.baseReadout.getRight() + t, underY, std::max (l.n (80), readouts.mod), c};
    // Takes what the two measured readouts leave, clamped so that a narrow window gives an empty
    // rectangle and not a negative width.
    r.reachReadout = {r.modReadout.getRight() + t, underY,
                      std::max (0, W - t - (r.modReadout.getRight() + t)), c};
    r.plot = {readX, knobY, std::max (0, W - t - readX), k};
    return r;
}

SectionGrid sectionGrid (const Metrics& metrics)
{
    // Offsets from a section frame's top left corner, shared so that the sections line up. At
    // scale 1 the choice row runs from 32 to 54 and the knobs start at 62, one inner margin below.
    const Lengths l (metrics);
    SectionGrid s{};
    s.switchSize = l.d;
    s.enableX = l.o / 2;
    s.enableY = l.n (2) + (l.n (24) - l.d) / 2 + l.o / 3;
    s.stripX = l.d + l.o / 2 + l.t;
    s.choiceY = l.n (24) + l.o;
    s.choiceHeight = l.c;
    s.knobY = l.c + l.n (24) + 2 * l.o;
    s.knob = l.k;
    s.gap = l.t;
    s.inner = l.o;
    return s;
}

Availability lfoRetrigger (const mod::ModulationSettings& s)
{
    // The unsigned cast turns a negative waveform into a huge number, so one comparison rejects
    // values on both sides of 0 to 4.
    if (!s.tempoSync && !s.lfoQuantize && (std::uint32_t)s.waveform <= 4u)
        return {true, "Retrigger: restart the LFO at each note-on, per voice, so a chord's notes sweep "
                      "independently instead of sharing one phase. Off, the LFO runs free and every voice "
                      "reads the same point of it."};
    return {false, "Retrigger needs a free-running LFO with a phase to restart. It is unavailable while Sync "
                   "or note-snapping is on, and for the Random, Brownian, Chaos and Perlin waveforms, which "
                   "walk a seed rather than a position."};
}

Availability stepRetrigger (const mod::ModulationSettings& s)
{
    // The small threshold treats rounding residue in the smoothing value as zero. The cast rejects
    // negative directions as well as those above 2.
    if ((std::uint32_t)s.stepDirection <= 2u && s.stepSmoothing <= 0.0001f && !s.stepTempoSync &&
        !s.stepQuantize)
        return {true, "Retrigger: restart the sequence at each note-on, per voice, so every note plays the "
                      "pattern from step 1. Off, the sequencer runs free and a note comes in wherever the "
                      "pattern happens to be."};
    return {false,
            "Retrigger needs a sequence that can be read at a position. It is unavailable while Sync or "
            "note-snapping is on, with the Random and Brownian directions, and with Glide above zero."};
}

Availability noteSnap (bool frequencyBased, const juce::String& word)
{
    if (frequencyBased)
        return {true,
                "Snap this " + word +
                    " to notes, in the panel's scale.\n\nIts own smoothing keeps working: it smooths the "
                    "value going INTO the snap, so a leap walks up the scale instead of jumping. The "
                    "panel's Smooth, which comes after the snap, slides between the notes instead."};
    return {false,
            "Notes is only available for pitch/frequency parameters (those measured in Hz or semitones). "
            "This parameter isn't frequency-based, so note quantization is disabled here."};
}

bool scaleAndRangeEnabled (bool frequencyBased, const mod::ModulationSettings& s)
{
    // The scale and range act only through a note snap, so at least one source must be snapping,
    // and on a parameter that can be snapped at all.
    return frequencyBased && (s.lfoQuantize || s.envQuantize || s.stepQuantize || s.keyEnvQuantize ||
                              s.inputQuantize || s.exprQuantize);
}

bool isFrequencyUnit (const juce::String& unitText)
{
    // Matches any part of the text in either case, so "kHz" and "Semitones" both count.
    return unitText.containsIgnoreCase ("hz") || unitText.containsIgnoreCase ("semi");
}

bool clearNoteSnapFlags (mod::ModulationSettings& s)
{
    // Read before the flags are cleared, so the caller learns whether anything changed.
    const bool any = s.stepQuantize || s.inputQuantize || s.lfoQuantize || s.envQuantize || s.keyEnvQuantize;
    s.stepQuantize = s.inputQuantize = s.lfoQuantize = s.envQuantize = s.keyEnvQuantize = false;
    return any;
}

LinkMenu makeLinkMenu (const juce::StringArray& names, const juce::String& currentGroup)
{
    LinkMenu menu;
    // Ids 1 and 2 are the fixed choices and groups start at 100, so the ranges cannot meet. An
    // entry with id 0 and no text divides them, present only when there are names.
    menu.items.push_back ({1, "Independent"});
    menu.items.push_back ({2, "New Group..."});
    if (!names.isEmpty())
        menu.items.push_back ({0, {}});
    int selected = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i].isEmpty())
            continue;
        // The id keeps the name's index even when empty names are skipped: "A", "", "B" give 100
        // and 102, so id minus 100 still finds the name.
        menu.items.push_back ({100 + i, names[i]});
        // The first of several equal names is the one selected.
        if (selected == 0 && names[i] == currentGroup)
            selected = 100 + i;
    }
    // A group that is not among the names leaves 0, which selects nothing in the menu.
    menu.selectedId = currentGroup.isEmpty() ? 1 : selected;
    return menu;
}

juce::String pushQuestion (int targets)
{
    return "Push this modulation setup (settings + randomize flags) to " + juce::String (targets) +
           " randomize-enabled slider" + (targets == 1 ? "" : "s") +
           "?\nThis overwrites their modulation. One Undo reverts it.";
}

void initialiseSection (mod::ModulationSettings& s, Section section)
{
    // Default-constructed settings are the source of every reset value, so a changed default in
    // the settings type is followed here without further edits. A new field still has to be added
    // to its section's case.
    const mod::ModulationSettings d;
    switch (section)
    {
    case Section::lfo:
        s.lfoDepth = d.lfoDepth;
        s.lfoCombineMode = d.lfoCombineMode;
        s.smoothing = d.smoothing;
        s.waveform = d.waveform;
        s.rate = d.rate;
        s.phase = d.phase;
        s.chaosAmount = d.chaosAmount;
        s.perlinOctaves = d.perlinOctaves;
        s.perlinOffset = d.perlinOffset;
        break;
    case Section::envelope:
        s.envAttackMs = d.envAttackMs;
        s.envReleaseMs = d.envReleaseMs;
        s.envThreshold = d.envThreshold;
        s.envAmount = d.envAmount;
        s.envSource = d.envSource;
        s.envInvert = d.envInvert;
        s.envHpFreq = d.envHpFreq;
        s.envLpFreq = d.envLpFreq;
        s.envCombineMode = d.envCombineMode;
        break;
    case Section::steps:
        s.stepMode = d.stepMode;
        s.stepLength = d.stepLength;
        s.stepRate = d.stepRate;
        s.stepNoteValueIndex = d.stepNoteValueIndex;
        s.stepTempoSync = d.stepTempoSync;
        s.stepSmoothing = d.stepSmoothing;
        s.stepAmount = d.stepAmount;
        s.stepPolarity = d.stepPolarity;
        s.stepQuantize = d.stepQuantize;
        s.stepCombineMode = d.stepCombineMode;
        std::copy (std::begin (d.steps), std::end (d.steps), std::begin (s.steps));
        std::copy (std::begin (d.stepPencil), std::end (d.stepPencil), std::begin (s.stepPencil));
        s.pencilGridX = d.pencilGridX;
        s.pencilBrush = d.pencilBrush;
        // The scale, semitone range and final smoothing are reset together with the steps and by
        // no other section.
        s.modScale = d.modScale;
        s.modSemitoneRange = d.modSemitoneRange;
        s.modSmoothMs = d.modSmoothMs;
        break;
    case Section::keyEnvelope:
        // Resets the data of all three shapes, not only the one in use. The section's switch and
        // its shape mode stay as they are.
        s.keyEnvDelayMs = d.keyEnvDelayMs;
        s.keyEnvAttackMs = d.keyEnvAttackMs;
        s.keyEnvHoldMs = d.keyEnvHoldMs;
        s.keyEnvDecayMs = d.keyEnvDecayMs;
        s.keyEnvSustain = d.keyEnvSustain;
        s.keyEnvReleaseMs = d.keyEnvReleaseMs;
        s.keyEnvAmount = d.keyEnvAmount;
        s.keyEnvCombineMode = d.keyEnvCombineMode;
        s.keyEnvAttackCurve = d.keyEnvAttackCurve;
        s.keyEnvDecayCurve = d.keyEnvDecayCurve;
        s.keyEnvReleaseCurve = d.keyEnvReleaseCurve;
        std::copy (std::begin (d.keyEnvPixel), std::end (d.keyEnvPixel), std::begin (s.keyEnvPixel));
        s.keyEnvLengthMs = d.keyEnvLengthMs;
        std::copy (std::begin (d.keyEnvMsegLevel), std::end (d.keyEnvMsegLevel),
                   std::begin (s.keyEnvMsegLevel));
        std::copy (std::begin (d.keyEnvMsegCurve), std::end (d.keyEnvMsegCurve),
                   std::begin (s.keyEnvMsegCurve));
        std::copy (std::begin (d.keyEnvMsegLength), std::end (d.keyEnvMsegLength),
                   std::begin (s.keyEnvMsegLength));
        std::copy (std::begin (d.keyEnvMsegEndLevel), std::end (d.keyEnvMsegEndLevel),
                   std::begin (s.keyEnvMsegEndLevel));
        s.keyEnvMsegConnected = d.keyEnvMsegConnected;
        s.keyEnvMsegSmoothing = d.keyEnvMsegSmoothing;
        s.keyEnvLoopEnabled = d.keyEnvLoopEnabled;
        s.keyEnvLoopStart = d.keyEnvLoopStart;
        s.keyEnvLoopEnd = d.keyEnvLoopEnd;
        break;
    case Section::input:
        s.inputNoteAmount = d.inputNoteAmount;
        s.inputVelocityAmount = d.inputVelocityAmount;
        s.inputRandomAmount = d.inputRandomAmount;
        s.inputRandomScope = d.inputRandomScope;
        s.inputQuantize = d.inputQuantize;
        s.inputSmoothMs = d.inputSmoothMs;
        break;
    case Section::formula:
        s.exprDepth = d.exprDepth;
        s.exprCombineMode = d.exprCombineMode;
        std::copy (std::begin (d.exprKnobs), std::end (d.exprKnobs), std::begin (s.exprKnobs));
        s.exprQuantize = d.exprQuantize;
        // Goes through setFormulaText() and not a direct write, since the settings hold a program
        // beside the text.
        mod::setFormulaText (s, {});
        break;
    }
}

int randomiserSource (Section section)
{
    // The numbers are not the enum's order and skip 5 and 6, so a cast cannot replace this switch.
    // A value outside the enum gives 0.
    switch (section)
    {
    case Section::lfo:
        return 1;
    case Section::envelope:
        return 2;
    case Section::steps:
        return 3;
    case Section::keyEnvelope:
        return 4;
    case Section::input:
        return 7;
    case Section::formula:
        return 8;
    }
    return 0;
}

juce::MemoryBlock writePresetBytes (const mod::ModulationSettings& settings)
{
    // Produces the layout of JUCE's binary XML: four marker bytes, the text length, the UTF-8 text
    // and a closing zero. A text of 100 bytes makes a block of 109.
    const auto xml = mod::writeModulationSettings (settings).createXml();
    const auto text = xml->toString (juce::XmlElement::TextFormat().singleLine());
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    // Counted in bytes and not characters, because one accented letter takes two bytes in UTF-8.
    // The closing zero is not included.
    const auto length = (juce::uint32)text.getNumBytesAsUTF8();
    out.writeInt ((int)length); // little-endian
    out.write (text.toRawUTF8(), length);
    out.writeByte (0);
    // Trims the block to the bytes written before it is returned; the stream may have grown it
    // further.
    out.flush();
    return block;
}

std::optional<mod::ModulationSettings> readPresetBytes (const juce::MemoryBlock& bytes)
{
    const auto xml = qs::core::readBinaryXml (bytes.getData(), bytes.getSize());
    if (xml == nullptr)
        return std::nullopt;
    const auto tree = juce::ValueTree::fromXml (*xml);
    // Well-formed XML of another kind is refused here, so that it is not read as a set of
    // modulation settings.
    if (!tree.isValid() || !tree.hasType ("ModulationSettings"))
        return std::nullopt;
    return mod::readModulationSettings (tree);
}

std::optional<mod::ModulationSettings> readPresetFile (const juce::File& file)
{
    // One modulator's settings: a file of 16 MB is none.
    juce::MemoryBlock bytes;
    // A file that cannot be read, one that is too large and one with other content all end in the
    // same empty result, so callers cannot tell them apart.
    if (qs::core::readFileWithin (file, 16 * 1024 * 1024, bytes).failed())
        return std::nullopt;
    return readPresetBytes (bytes);
}

juce::File presetFileFor (const juce::File& chosen)
{
    // Replaces an existing extension: "lead.txt" becomes "lead.qsModulation".
    return chosen.withFileExtension (".qsModulation");
}

namespace
{
juce::String knobValueText (float value)
{
    // Four decimals with the trailing zeros cut: 0.5 goes from "0.5000" to "0.5", and 1 from
    // "1.0000" through "1." to "1". The check for a point protects whole numbers, where trimming
    // would turn "100" into "1".
    auto text = juce::String (value, 4);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}
} // namespace

juce::String formulaFileText (const mod::ModulationSettings& s)
{
    const auto formula = juce::String::fromUTF8 (s.formulaText);
    juce::String text;
    // An invalid program counts as using no variables, so its text is written without a knob line.
    const auto mask = s.formulaProgram.valid ? s.formulaProgram.variableMask : 0;
    // The knob line is added only if the text has none yet and the program reads at least one of
    // the four knobs, bits 12 to 15 of the mask.
    if (!formula.contains ("// knobs") && (mask & 0xF000) != 0)
    {
        juce::StringArray entries;
        // Lists only the knobs in use: a mask of 0x5000 has bits 12 and 14 set and gives "//
        // knobs: a=0.5 c=1" for those values.
        for (int i = 0; i < 4; ++i)
            if ((mask >> (12 + i)) & 1)
                entries.add (juce::String::charToString ((juce::juce_wchar) ('a' + i)) + "=" +
                             knobValueText (s.exprKnobs[i]));
        text << "// knobs: " << entries.joinIntoString (" ") << "\n";
    }
    text << formula << "\n";
    // Every bare line feed becomes CR LF.
    juce::String out;
    // Holds the preceding source character, so a line feed that already follows a carriage return
    // is copied as it is and does not get a second one.
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto ch = *p;
        if (ch == '\n' && previous != '\r')
            out << "\r\n";
        else
            out << juce::String::charToString (ch);
        previous = ch;
    }
    return out;
}

juce::File formulaFileFor (const juce::File& chosen)
{
    // Either extension is kept as chosen, while "bass" and "bass.wav" both become
    // "bass.qsFormula".
    if (chosen.hasFileExtension (".qsFormula;.txt"))
        return chosen;
    return chosen.withFileExtension (".qsFormula");
}

std::optional<juce::String> readFormulaFileText (const juce::File& file)
{
    juce::MemoryBlock block;
    if (qs::core::readFileWithin (file, maxFormulaFileBytes, block).failed())
        return std::nullopt;
    // The length is passed because file bytes carry no closing zero. Trimming also removes the
    // line end that formulaFileText() appends, so saving and loading again does not add blank
    // lines.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int)block.getSize()).trim();
}

bool fitsFormulaField (const juce::String& text)
{
    // Strictly less, which leaves one byte for the closing zero that the byte count does not
    // include.
    return text.getNumBytesAsUTF8() < (size_t)mod::formulaTextBytes;
}
} // namespace qs::gui::modulator
