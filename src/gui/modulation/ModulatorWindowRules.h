#pragma once

#include "modulation/ModulationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>

// What the modulator window decides without a display: randomize ids and masks, layout, the
// availability of its switches, the link-group menu, the preset file and the formula file.
namespace qs::gui::modulator
{
// The randomize ids of the window's controls; bit i of the two masks belongs to entry i.
const juce::StringArray& randomizeIds();
int randomizeIdIndex (const juce::String& id); // -1 when not listed

// Masks from a flag reader (bit set = not randomizable); the flags a pair of masks gives.
struct Masks
{
    std::uint64_t low = 0, high = 0;
    bool operator== (const Masks&) const = default;
};
Masks masksFromFlags (const std::function<bool (const juce::String& id)>& isRandomizable);
bool isRandomizableIn (const Masks& masks, int index);

// "+", "-", the multiplication sign, the division sign and the letter o with stroke.
const juce::StringArray& combineOperatorSymbols();

// The window's geometry for a UI scale, the key-triggered arrangement and the panel knobs.
struct Metrics
{
    float scale = 1.0f;
    float rowHeight = 22.0f, knobSize = 60.0f, wide90 = 90.0f, wide100 = 100.0f;
};

struct Layout
{
    int width = 0, height = 0;
    juce::Rectangle<int> lfo, input, envelope, steps, formula, keyEnvelope;
    // Header.
    juce::Rectangle<int> strip, close, title, copy, paste, undo, redo, save, load, linkGroup, push,
        resetFlags;
    juce::Rectangle<int> centre, panelRate, panelDepth, range, smooth, mapping, scaleChoice;
    juce::Rectangle<int> baseReadout, modReadout, reachReadout, plot;
};

// The widths the Base and Mod readouts need for their longest texts; each gets at least its
// design width.
struct ReadoutWidths
{
    int base = 0, mod = 0;
};
// The width a label needs to show the longest of the texts in the font, not condensed.
int readoutWidth (const juce::Font& font, const juce::StringArray& texts);

int preferredWidth (const Metrics& metrics, bool keySectionsShown);
int preferredHeight (const Metrics& metrics, bool keySectionsShown);
// The frames and the header at a window size (the strip size comes from the strip itself).
Layout computeLayout (const Metrics& metrics, bool keySectionsShown, bool hasPanelKnobs, int width,
                      juce::Point<int> stripSize, ReadoutWidths readouts = {});

// The common grid of a section, relative to its frame.
struct SectionGrid
{
    int enableX, enableY, switchSize, stripX, choiceY, choiceHeight, knobY, knob, gap, inner;
    int knobX (int column) const { return inner + column * (knob + gap); }
};
SectionGrid sectionGrid (const Metrics& metrics);

// Retrigger and note-snap availability, with the tooltips they show.
struct Availability
{
    bool available = false;
    juce::String tooltip;
};
Availability lfoRetrigger (const qs::modulation::ModulationSettings& settings);
Availability stepRetrigger (const qs::modulation::ModulationSettings& settings);
Availability noteSnap (bool frequencyBased, const juce::String& word);
bool scaleAndRangeEnabled (bool frequencyBased, const qs::modulation::ModulationSettings& settings);
bool isFrequencyUnit (const juce::String& unitText);
// Clears the five note-snap flags (not the formula's); true when one was set.
bool clearNoteSnapFlags (qs::modulation::ModulationSettings& settings);

// The link-group box: "Independent" (1), "New Group..." (2), a separator when groups exist, then
// each group at 100 + its index; the id to select (0: nothing).
struct LinkMenu
{
    struct Item
    {
        int id = 0; // 0: separator
        juce::String text;
    };
    std::vector<Item> items;
    int selectedId = 1;
};
LinkMenu makeLinkMenu (const juce::StringArray& sortedGroupNames, const juce::String& currentGroup);

// The push question for a number of targets.
juce::String pushQuestion (int targets);

// The sections' initialise: the fields of a default record copied into the setup.
enum class Section
{
    lfo,
    envelope,
    steps,
    keyEnvelope,
    input,
    formula
};
void initialiseSection (qs::modulation::ModulationSettings& settings, Section section);
int randomiserSource (Section section);

// A modulation preset: "VC2!", the text length (32-bit little-endian), the XML text, a zero byte.
juce::MemoryBlock writePresetBytes (const qs::modulation::ModulationSettings& settings);
// The settings of preset bytes; nothing when the bytes are not a modulation preset.
std::optional<qs::modulation::ModulationSettings> readPresetBytes (const juce::MemoryBlock& bytes);
// The settings of a modulation preset file of at most 16 MB; nothing when it cannot be read whole
// or is not a modulation preset.
std::optional<qs::modulation::ModulationSettings> readPresetFile (const juce::File& file);
juce::File presetFileFor (const juce::File& chosen);

// A saved formula file's text: a knobs line for the knobs the program reads unless the text has
// one, the formula, a line break; every line feed written as CR LF.
juce::String formulaFileText (const qs::modulation::ModulationSettings& settings);
juce::File formulaFileFor (const juce::File& chosen);
// The formula text of a file, or nothing when it cannot be read or is larger than the limit.
std::optional<juce::String> readFormulaFileText (const juce::File& file);
constexpr juce::int64 maxFormulaFileBytes = 16384;
// Whether a formula text fits the setup's field (UTF-8 bytes, not characters).
bool fitsFormulaField (const juce::String& text);
} // namespace qs::gui::modulator
