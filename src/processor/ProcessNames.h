#pragma once

#include <juce_core/juce_core.h>

// Names of state elements, properties and special parameters, shared by every instance of the
// process. Identifiers are pooled and compare by identity; the rest are plain strings.
namespace qs::core::names
{
// Effect presets and the effect clipboard.
extern const juce::Identifier param;
extern const juce::Identifier extra;
extern const juce::Identifier effectSettings;

// Host state, snapshots and the sound model.
extern const juce::String randomizeScopes;
extern const juce::String comparisonSlotsState;    // read from the host state
extern const juce::String comparisonSlotsSnapshot; // the snapshot manager's comparison slots
extern const juce::String uiScale;
extern const juce::String selectedTab;
extern const juce::String currentSlot;
extern const juce::String slot;
extern const juce::String randomizableStates;
extern const juce::String modulation;
extern const juce::String slotModulation;
extern const juce::Identifier slotState;
extern const juce::Identifier soundState;

// Band names of the multiband compressor panels, in order.
extern const juce::String compressorBandNames[4];

// Formula state.
extern const juce::Identifier mathFormula;
extern const juce::Identifier prefix;
extern const juce::Identifier text;
extern const juce::Identifier file;

// Host-trigger parameters.
extern const juce::String presetPrev;
extern const juce::String presetNext;
extern const juce::String presetSelect;
extern const juce::String init;
extern const juce::String undo;
extern const juce::String redo;

// Tuner settings.
extern const juce::Identifier tunerPolyphonic;
extern const juce::Identifier tunerTuning;
extern const juce::Identifier tunerCapo;
extern const juce::Identifier tunerCustomStrings;

// Impulse-response loader panel.
extern const juce::String irFile;
extern const juce::String irFilePattern;

// Sound ingredients.
extern const juce::Identifier graphicEqSeeds;
extern const juce::Identifier seeds;
extern const juce::Identifier seeds1;
extern const juce::Identifier graphicEq2SeedsKey;
extern const juce::Identifier graphicEq1SeedsKey;
extern const juce::Identifier waveshaperCurve;
extern const juce::Identifier curve;
extern const juce::Identifier editMode;
extern const juce::Identifier preset;
extern const juce::Identifier waveshaperCurveKey;
extern const juce::Identifier chainOrderInputKey;
extern const juce::Identifier chainOrderPreKey;
extern const juce::Identifier chainOrderPostKey;
extern const juce::Identifier irFileIngredient;        // the ingredient's element
extern const juce::Identifier irFileIngredientElement; // second copy, same text
extern const juce::Identifier path;
extern const juce::Identifier irFileKey;
extern const juce::Identifier chainOrder;
extern const juce::Identifier input;
extern const juce::Identifier pre;
extern const juce::Identifier post;

// Editor view properties.
extern const juce::Identifier tooltipsEnabled;
} // namespace qs::core::names
