// What the modulator window decides without a display: masks, layout, availability, menus and files.
#include <gtest/gtest.h>

#include "gui/modulation/ModulatorWindowRules.h"
#include "modulation/ModulationRandomizer.h"

#include <cstring>

namespace
{
namespace mw = qs::gui::modulator;
using qs::modulation::ModulationSettings;
using R = juce::Rectangle<int>;

// The inputs shared by the layout tests: metrics at both UI scales and the size of the header's
// strip at scale 1. computeLayout takes the strip's size from its caller, so a test at scale 2 has
// to double it itself.
const mw::Metrics scaleOne{};
const mw::Metrics scaleTwo{2.0f};
const juce::Point<int> stripAtOne{88, 22};

// The position of an id in this list is its bit number in the stored masks. Moving an entry would
// give bits in existing setups another meaning, which is why entries on both sides of the word
// boundary at 64 are pinned.
TEST (ModulatorWindowRules, RandomizeIdsMapOntoTwoMaskWords)
{
    const auto& ids = mw::randomizeIds();
    ASSERT_EQ (ids.size(), 69);
    EXPECT_EQ (ids[0], "MOD_WAVEFORM");
    EXPECT_EQ (ids[43], "MOD_MAPPING");
    EXPECT_EQ (ids[63], "MOD_ENV_QUANTIZE");
    EXPECT_EQ (ids[64], "MOD_KEYENV_QUANTIZE");
    EXPECT_EQ (ids[68], "MOD_INPUT_SMOOTH");

    // Bit i of the low word is entry i; entry 64 + j is bit j of the high word.
    const auto masks = mw::masksFromFlags ([] (const juce::String& id)
                                           { return id != "MOD_RATE" && id != "MOD_LFO_RETRIGGER"; });
    // A set bit means "not randomizable", the reverse of what the flag function returns. MOD_RATE
    // is entry 1 and so bit 1 of the low word; MOD_LFO_RETRIGGER is entry 65, and 65 - 64 makes it
    // bit 1 of the high word.
    EXPECT_EQ (masks.low, std::uint64_t{1} << 1);
    EXPECT_EQ (masks.high, std::uint64_t{1} << 1);
    // Reads the masks back through the whole list, so a bit that landed on a wrong entry shows
    // under that entry's id.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (mw::isRandomizableIn (masks, i), i != 1 && i != 65) << ids[i];
}

TEST (ModulatorWindowRules, FramesAtScaleOneInBothArrangements)
{
    // The preferred sizes follow from the frames below plus a margin of 5: shown, the keyed
    // envelope ends at 672 + 238 = 910, which gives 915; hidden, the formula ends at 559 + 138 =
    // 697, which gives 702.
    EXPECT_EQ (mw::preferredWidth (scaleOne, true), 970);
    EXPECT_EQ (mw::preferredHeight (scaleOne, true), 915);
    EXPECT_EQ (mw::preferredWidth (scaleOne, false), 920);
    EXPECT_EQ (mw::preferredHeight (scaleOne, false), 702);

    // The first flag says whether the key sections are shown, the second whether the header has
    // the panel's rate and depth knobs. Two frames side by side fill the width less both margins:
    // 521 + 5 + 434 = 960.
    const auto shown = mw::computeLayout (scaleOne, true, true, 970, stripAtOne);
    EXPECT_EQ (shown.lfo, R (5, 178, 521, 138));
    EXPECT_EQ (shown.input, R (531, 178, 434, 138));
    EXPECT_EQ (shown.envelope, R (531, 672, 434, 168));
    EXPECT_EQ (shown.steps, R (5, 321, 960, 203));
    EXPECT_EQ (shown.formula, R (5, 529, 960, 138));
    EXPECT_EQ (shown.keyEnvelope, R (5, 672, 521, 238));

    const auto hidden = mw::computeLayout (scaleOne, false, true, 920, stripAtOne);
    EXPECT_EQ (hidden.lfo, R (5, 178, 471, 138));
    EXPECT_TRUE (hidden.input.isEmpty());
    EXPECT_TRUE (hidden.keyEnvelope.isEmpty());
    // Without the input section the envelope moves up beside the LFO, at x = 5 + 471 + 5. It is
    // taller than the LFO, so the steps start under it, at 178 + 168 + 5 = 351, and not at 321 as
    // in the other arrangement.
    EXPECT_EQ (hidden.envelope, R (481, 178, 434, 168));
    EXPECT_EQ (hidden.steps, R (5, 351, 910, 203));
    EXPECT_EQ (hidden.formula, R (5, 559, 910, 138));
}

TEST (ModulatorWindowRules, HeaderAtScaleOne)
{
    const auto l = mw::computeLayout (scaleOne, true, true, 970, stripAtOne);
    // Each row pairs a computed rectangle with its expected place. Neighbours stand 5 apart, and
    // groups of buttons 12 apart: paste ends at 56 + 46 = 102 and undo starts at 114. Items on the
    // right end at 965, which is the width of 970 less the margin.
    const std::pair<R, R> cases[] = {{l.strip, R (5, 4, 88, 22)},
                                     {l.close, R (940, 4, 25, 22)},
                                     {l.title, R (98, 5, 837, 28)},
                                     {l.copy, R (5, 36, 46, 22)},
                                     {l.paste, R (56, 36, 46, 22)},
                                     {l.undo, R (114, 36, 46, 22)},
                                     {l.redo, R (165, 36, 46, 22)},
                                     {l.save, R (223, 36, 46, 22)},
                                     {l.load, R (274, 36, 46, 22)},
                                     {l.linkGroup, R (332, 36, 160, 22)},
                                     {l.push, R (772, 36, 100, 22)},
                                     {l.resetFlags, R (877, 36, 88, 22)},
                                     {l.centre, R (5, 71, 60, 60)},
                                     {l.panelRate, R (70, 71, 60, 60)},
                                     {l.panelDepth, R (135, 71, 60, 60)},
                                     {l.range, R (200, 71, 60, 60)},
                                     {l.smooth, R (265, 71, 60, 60)},
                                     {l.mapping, R (70, 133, 125, 22)},
                                     {l.scaleChoice, R (200, 133, 125, 22)},
                                     {l.baseReadout, R (330, 133, 80, 22)},
                                     {l.modReadout, R (415, 133, 80, 22)},
                                     {l.reachReadout, R (500, 133, 465, 22)},
                                     {l.plot, R (330, 71, 635, 60)}};
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].first, cases[i].second) << "row " << i;
}

TEST (ModulatorWindowRules, WithoutPanelKnobsNothingOverlapsInTheHeader)
{
    // With the panel knobs left out, range moves into the place of panelRate at x = 70 and smooth
    // follows 65 further on, so no gap remains where the two knobs were.
    const auto l = mw::computeLayout (scaleOne, true, false, 970, stripAtOne);
    EXPECT_TRUE (l.panelRate.isEmpty());
    EXPECT_EQ (l.range, R (70, 71, 60, 60));
    EXPECT_EQ (l.smooth, R (135, 71, 60, 60));
    const R parts[] = {l.centre,      l.range,      l.smooth,       l.mapping, l.scaleChoice,
                       l.baseReadout, l.modReadout, l.reachReadout, l.plot};
    // Starting j at i + 1 tests each pair once and keeps a rectangle from being compared with
    // itself.
    for (size_t i = 0; i < std::size (parts); ++i)
        for (size_t j = i + 1; j < std::size (parts); ++j)
            EXPECT_FALSE (parts[i].intersects (parts[j])) << i << " and " << j;
}

// The caller doubles the width and the strip along with the metrics. If either stayed at its scale
// 1 size, the frames or the title would not come out doubled.
TEST (ModulatorWindowRules, ScaleTwoDoublesEveryRectangle)
{
    for (const bool shown : {true, false})
    {
        const int w1 = mw::preferredWidth (scaleOne, shown);
        EXPECT_EQ (mw::preferredWidth (scaleTwo, shown), 2 * w1);
        EXPECT_EQ (mw::preferredHeight (scaleTwo, shown), 2 * mw::preferredHeight (scaleOne, shown));
        const auto a = mw::computeLayout (scaleOne, shown, true, w1, stripAtOne);
        const auto b = mw::computeLayout (scaleTwo, shown, true, 2 * w1, stripAtOne * 2);
        const std::pair<R, R> pairs[] = {
            {a.lfo, b.lfo},         {a.envelope, b.envelope}, {a.steps, b.steps},
            {a.formula, b.formula}, {a.input, b.input},       {a.keyEnvelope, b.keyEnvelope},
            {a.title, b.title},     {a.plot, b.plot},         {a.linkGroup, b.linkGroup}};
        // The scale 1 edges are whole numbers, so doubling leaves nothing to round and the
        // comparison can be exact. A hidden section is empty at both scales and passes too.
        for (const auto& [one, two] : pairs)
            EXPECT_EQ (two, (one.toFloat() * 2.0f).toNearestInt()) << one.toString();
    }
}

TEST (ModulatorWindowRules, RetriggerAvailabilityAtItsBoundaries)
{
    // One change to a default setup and the availability it must give. As a single field differs
    // from the defaults, a switch that turns unavailable does so because of that field.
    struct Case
    {
        const char* what;
        std::function<void (ModulationSettings&)> change;
        bool lfo, step;
    };
    // The LFO's retrigger is refused for waveform 5, a negative waveform, tempo sync and note
    // snap; the sequence's for direction 3, glide, tempo sync and note snap. Each setting affects
    // its own side alone. The glide limit itself still passes: 0.0001 is available, 0.0002 is not.
    const Case cases[] = {
        {"defaults", [] (ModulationSettings&) {}, true, true},
        {"square wave", [] (ModulationSettings& s) { s.waveform = 4; }, true, true},
        {"sample and hold", [] (ModulationSettings& s) { s.waveform = 5; }, false, true},
        {"negative waveform", [] (ModulationSettings& s) { s.waveform = -1; }, false, true},
        {"LFO sync", [] (ModulationSettings& s) { s.tempoSync = true; }, false, true},
        {"LFO snapped", [] (ModulationSettings& s) { s.lfoQuantize = true; }, false, true},
        {"ping-pong", [] (ModulationSettings& s) { s.stepDirection = 2; }, true, true},
        {"random direction", [] (ModulationSettings& s) { s.stepDirection = 3; }, true, false},
        {"glide at the limit", [] (ModulationSettings& s) { s.stepSmoothing = 0.0001f; }, true, true},
        {"glide above", [] (ModulationSettings& s) { s.stepSmoothing = 0.0002f; }, true, false},
        {"step sync", [] (ModulationSettings& s) { s.stepTempoSync = true; }, true, false},
        {"step snapped", [] (ModulationSettings& s) { s.stepQuantize = true; }, true, false},
    };
    for (const auto& c : cases)
    {
        ModulationSettings s;
        c.change (s);
        const auto lfo = mw::lfoRetrigger (s);
        const auto step = mw::stepRetrigger (s);
        EXPECT_EQ (lfo.available, c.lfo) << c.what;
        EXPECT_EQ (step.available, c.step) << c.what;
        // The two texts are tested in both directions, so an available switch cannot carry the
        // explanation for an unavailable one, nor the other way round.
        EXPECT_EQ (lfo.tooltip.startsWith ("Retrigger: restart the LFO"), c.lfo) << c.what;
        EXPECT_EQ (lfo.tooltip.startsWith ("Retrigger needs a free-running LFO"), !c.lfo) << c.what;
        EXPECT_EQ (step.tooltip.startsWith ("Retrigger: restart the sequence"), c.step) << c.what;
        EXPECT_EQ (step.tooltip.startsWith ("Retrigger needs a sequence"), !c.step) << c.what;
    }
}

TEST (ModulatorWindowRules, NoteSnapNeedsAFrequencyParameter)
{
    // The tooltip names its section from the second argument, so the same rule serves several
    // sections.
    EXPECT_TRUE (
        mw::noteSnap (true, "LFO").tooltip.startsWith ("Snap this LFO to notes, in the panel's scale."));
    EXPECT_FALSE (mw::noteSnap (false, "LFO").available);
    EXPECT_TRUE (mw::noteSnap (false, "LFO").tooltip.startsWith ("Notes is only available"));
    // Semitone units count as frequencies along with Hz and kHz. An empty unit does not.
    for (const auto* unit : {"Hz", "kHz", "semitones", "Semi"})
        EXPECT_TRUE (mw::isFrequencyUnit (unit)) << unit;
    for (const auto* unit : {"dB", "ms", "", "%"})
        EXPECT_FALSE (mw::isFrequencyUnit (unit)) << unit;

    // Scale and range need two things at once: a frequency parameter and at least one section that
    // snaps. A default setup has no snap flag set, and the formula's flag alone is enough.
    ModulationSettings s;
    EXPECT_FALSE (mw::scaleAndRangeEnabled (true, s));
    s.exprQuantize = true;
    EXPECT_TRUE (mw::scaleAndRangeEnabled (true, s));
    EXPECT_FALSE (mw::scaleAndRangeEnabled (false, s));

    // The formula's own flag stays; the five others are cleared.
    s.lfoQuantize = s.stepQuantize = true;
    // The result tells whether a flag was really cleared. The second call returns false although
    // exprQuantize is still set, so a caller can use it to skip storing an unchanged setup.
    EXPECT_TRUE (mw::clearNoteSnapFlags (s));
    EXPECT_FALSE (s.lfoQuantize || s.stepQuantize || s.envQuantize || s.keyEnvQuantize || s.inputQuantize);
    EXPECT_TRUE (s.exprQuantize);
    EXPECT_FALSE (mw::clearNoteSnapFlags (s));
}

// Fixed entries have low ids and groups start at 100, so the id of a group is 100 plus its index
// in the list: "modGroup 2" is at index 1 and gets 101.
TEST (ModulatorWindowRules, LinkMenuItemsAndSelection)
{
    const auto none = mw::makeLinkMenu ({}, {});
    // With no groups there is no separator either, so just the two fixed entries remain.
    ASSERT_EQ (none.items.size(), 2u);
    EXPECT_EQ (none.items[0].text, "Independent");
    EXPECT_EQ (none.items[1].text, "New Group...");
    EXPECT_EQ (none.selectedId, 1);

    const auto two = mw::makeLinkMenu ({"modGroup 1", "modGroup 2"}, "modGroup 2");
    ASSERT_EQ (two.items.size(), 5u);
    EXPECT_EQ (two.items[2].id, 0); // the separator
    EXPECT_EQ (two.items[3].id, 100);
    EXPECT_EQ (two.items[3].text, "modGroup 1");
    EXPECT_EQ (two.items[4].id, 101);
    EXPECT_EQ (two.selectedId, 101);

    // The names differ in case only, and that is enough for no match. Id 0 means that no entry is
    // selected in a ComboBox.
    EXPECT_EQ (mw::makeLinkMenu ({"modGroup 1"}, "modgroup 1").selectedId, 0); // exact comparison
}

TEST (ModulatorWindowRules, PushQuestionCountsItsTargets)
{
    // The noun follows the number: "slider" for one target, "sliders" for three.
    EXPECT_EQ (mw::pushQuestion (1),
               "Push this modulation setup (settings + randomize flags) to 1 randomize-enabled "
               "slider?\nThis overwrites their modulation. One Undo reverts it.");
    EXPECT_TRUE (mw::pushQuestion (3).contains ("to 3 randomize-enabled sliders?"));
}

// The layout of a preset file: four marker bytes, the text's length as a little-endian integer,
// the text in UTF-8 and a closing zero byte. The 9 bytes around the text are 4 + 4 + 1, so a text
// of 100 bytes makes a block of 109 that states 100.
TEST (ModulatorWindowRules, PresetBytesAndRoundTrip)
{
    ModulationSettings s;
    s.lfoEnabled = true;
    s.rate = 0.25f;
    s.lfoDepth = 0.75f;
    s.nonRandomizableMask = 5;
    const auto bytes = mw::writePresetBytes (s);
    const auto* data = static_cast<const char*> (bytes.getData());
    ASSERT_GE (bytes.getSize(), 9u);
    EXPECT_EQ (std::memcmp (data, "VC2!", 4), 0);
    EXPECT_EQ ((size_t)juce::ByteOrder::littleEndianInt (data + 4), bytes.getSize() - 9);
    EXPECT_EQ (data[bytes.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 (data + 8, (int)bytes.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ModulationSettings")) << text;
    // The XML is written on a single line, so the bytes do not depend on a platform's line ends.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto back = mw::readPresetBytes (bytes);
    ASSERT_TRUE (back.has_value());
    EXPECT_TRUE (back->isEquivalentTo (s));
    // The mask is compared separately, so this check does not rest on which fields isEquivalentTo
    // looks at.
    EXPECT_EQ (back->nonRandomizableMask, 5u);
}

TEST (ModulatorWindowRules, PresetReaderRefusesWhatIsNotAPreset)
{
    // Builds a block in the preset layout around any text. statedExtra makes the stated length
    // larger than the text that follows, without adding bytes.
    const auto framed = [] (const juce::String& text, int statedExtra = 0)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // OutputStream writes the integer little-endian, the order the reader expects.
        out.writeInt ((int)text.getNumBytesAsUTF8() + statedExtra);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const juce::String plain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ModulationSettings lfoEnabled=\"1\"/>";
    // The XML is a good one, but the marker and the length are missing: the reader must not fall
    // back to plain XML.
    juce::MemoryBlock unframed (plain.toRawUTF8(), plain.getNumBytesAsUTF8());
    EXPECT_FALSE (mw::readPresetBytes (unframed).has_value());
    EXPECT_FALSE (mw::readPresetBytes (framed ("<Other lfoEnabled=\"1\"/>")).has_value());
    EXPECT_FALSE (mw::readPresetBytes (framed ("not xml at all")).has_value());
    // The marker alone, with no length after it, must be refused without reading past the four
    // bytes.
    EXPECT_FALSE (mw::readPresetBytes (juce::MemoryBlock ("VC2!", 4)).has_value());

    // Missing attributes take defaults; a stated length beyond the bytes is cut to what is there.
    const auto partial = mw::readPresetBytes (framed (plain, 1000));
    // The block states 1000 bytes more than it holds and is still read: the text ends where the
    // bytes end.
    ASSERT_TRUE (partial.has_value());
    EXPECT_TRUE (partial->lfoEnabled);
    EXPECT_FLOAT_EQ (partial->lfoDepth, ModulationSettings().lfoDepth);
    // Another extension is replaced, not kept. Formula files differ here, as they may stay .txt.
    EXPECT_EQ (mw::presetFileFor (juce::File ("/tmp/bass.txt")).getFileName(), "bass.qsModulation");
}

// The text of a formula file starts with a comment giving the values of the knobs the formula
// reads, so that loading it can bring them back. Here a and b are read and listed, while c and d
// are left out.
TEST (ModulatorWindowRules, FormulaFileBytes)
{
    ModulationSettings s;
    ASSERT_TRUE (qs::modulation::compileFormula (s, "sin(2*pi*beat*a) * b").ok);
    s.exprKnobs[0] = 0.5f;
    s.exprKnobs[1] = 0.25f;
    EXPECT_EQ (mw::formulaFileText (s), "// knobs: a=0.5 b=0.25\r\nsin(2*pi*beat*a) * b\r\n");

    ASSERT_TRUE (qs::modulation::compileFormula (s, "sin(2*pi*t)\n* 0.5").ok);
    // No knob is read, so no comment line is written, and the single line feed inside the text
    // becomes a carriage return and line feed.
    EXPECT_EQ (mw::formulaFileText (s), "sin(2*pi*t)\r\n* 0.5\r\n");

    // A text with its own knobs comment gets no second one.
    ASSERT_TRUE (qs::modulation::compileFormula (s, "// knobs: c=1\nc * sin(t)").ok);
    // The changed knob does not reach the file: the text's own comment still says c=1 and is
    // written as it stands.
    s.exprKnobs[2] = 0.33333f;
    EXPECT_EQ (mw::formulaFileText (s), "// knobs: c=1\r\nc * sin(t)\r\n");
    ASSERT_TRUE (qs::modulation::compileFormula (s, "d * sin(t)").ok);
    s.exprKnobs[3] = 0.33333f;
    // Knob values are written with at most four decimals, so 0.33333 becomes 0.3333, while 0.5
    // above gets no trailing zeros.
    EXPECT_EQ (mw::formulaFileText (s), "// knobs: d=0.3333\r\nd * sin(t)\r\n");

    // A .txt name is accepted as typed. A missing or different extension gives .qsFormula.
    EXPECT_EQ (mw::formulaFileFor (juce::File ("/tmp/mine.txt")).getFileName(), "mine.txt");
    EXPECT_EQ (mw::formulaFileFor (juce::File ("/tmp/mine")).getFileName(), "mine.qsFormula");
    EXPECT_EQ (mw::formulaFileFor (juce::File ("/tmp/mine.dat")).getFileName(), "mine.qsFormula");
}

TEST (ModulatorWindowRules, FormulaFieldCountsBytesNotCharacters)
{
    // 1023 bytes is the most that fits; one more is refused.
    EXPECT_TRUE (mw::fitsFormulaField (juce::String::repeatedString ("x", 1023)));
    EXPECT_FALSE (mw::fitsFormulaField (juce::String::repeatedString ("x", 1024)));
    // 512 two-byte characters are 1024 bytes: too long although only 512 characters.
    const auto accented = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 512);
    EXPECT_EQ (accented.length(), 512);
    EXPECT_FALSE (mw::fitsFormulaField (accented));
}

// The reader returns an optional: no value for a file it could not or would not read, an empty
// string for a file that is really empty. The window clears its formula on the second and keeps it
// on the first.
TEST (ModulatorWindowRules, FormulaFileReadTellsFailureFromEmpty)
{
    // createTempFile only picks an unused name and creates nothing, so a folder can be made under
    // it.
    const auto folder = juce::File::createTempFile ("formula-files");
    ASSERT_TRUE (folder.createDirectory());
    const auto empty = folder.getChildFile ("empty.qsFormula");
    ASSERT_TRUE (empty.replaceWithText (""));
    const auto large = folder.getChildFile ("large.qsFormula");
    // 8193 times two characters are 16386 bytes. The reader refuses the file whole; a formula cut
    // in the middle could still compile and mean something else.
    ASSERT_TRUE (large.replaceWithText (juce::String::repeatedString ("1+", 8193)));
    const auto good = folder.getChildFile ("good.txt");
    ASSERT_TRUE (good.replaceWithText ("  sin(t)\n"));

    // Comparing with a string also proves that a value is there, as an optional without one never
    // equals a string.
    EXPECT_EQ (mw::readFormulaFileText (empty), juce::String());
    // Blanks and line ends around the formula are trimmed.
    EXPECT_EQ (mw::readFormulaFileText (good), juce::String ("sin(t)"));
    EXPECT_FALSE (mw::readFormulaFileText (large).has_value());
    EXPECT_FALSE (mw::readFormulaFileText (folder.getChildFile ("missing.txt")).has_value());
    // A folder exists as a path but has no text to read, and so counts as a failure like the
    // missing file.
    EXPECT_FALSE (mw::readFormulaFileText (folder).has_value());
    folder.deleteRecursively();
}
} // namespace
