#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace qs::test
{
// A state the panel gallery shows besides on and off: parameters (by suffix, in their own units)
// set before the picture is taken.
struct PanelState
{
    const char* name;
    std::vector<std::pair<juce::String, float>> settings;
};

// What one panel may do that the generic panel checks would otherwise count as a fault.
struct PanelCase
{
    const char* row;
    int width = 0, height = 0; // the panel's size at a UI scale of 1
    // Pairs of controls (by row name, suffix or component name) that may overlap.
    std::vector<std::pair<juce::String, juce::String>> overlaps = {};
    // Identifiers the effect's preset saves that the panel does not show.
    juce::StringArray notShown = {};
    // Children whose size follows their text, so that scale 2 need not double them.
    juce::StringArray textSized = {};
    bool hasEnableSwitch = true;
    // Combo boxes (by suffix) whose items abbreviate their choices, in the same order, because
    // the full texts do not fit ("Tri" for "Triangle").
    juce::StringArray abbreviatedItems = {};
    // Further states, for the gallery. A setting's identifier is the row's prefix followed by the
    // suffix, or the suffix itself where that names no parameter.
    std::vector<PanelState> states = {};
    // Identifiers (by suffix) that the panel binds but its reset keeps by design.
    juce::StringArray keptOnReset = {};
    // A page or section that hosts other rows' panels: those pass the binding checks in their own
    // rows, the host joins the geometry and listener checks.
    bool hostsPanels = false;
    // A row of momentary buttons that stand for no saved setting (the snapshot row): it binds no
    // control table and joins the geometry and listener checks only.
    bool bindsNoSettings = false;
    // Texts of hosted components that draw them narrower than they need, checked (and reported)
    // by those components' own tests.
    juce::StringArray narrowedTexts = {};
    // Combo boxes (by suffix) whose items spell out their short choices, in the same order
    // ("White Noise" for "White").
    juce::StringArray spelledOutItems = {};
};

// Every panel's case; a row without one is a fault for a real panel.
const std::vector<PanelCase>& panelCases();
const PanelCase* findPanelCase (const juce::String& row);
} // namespace qs::test
