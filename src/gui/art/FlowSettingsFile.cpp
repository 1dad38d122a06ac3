/*
 * Turns ArtSettings into a flow file's JSON text and back, working from one table of parameters.
 * describePanelParameters and the modes' own descriptions bind ids to settings fields, and
 * collectFlowSettingLists joins them into lists in which an id occurs once. The writer and the
 * reader both walk those lists, so a newly described parameter is stored and loaded without
 * further code here. The bound entries refer to the settings object they were made from, which
 * must therefore outlive them. The two file functions add file checks and error wording around the
 * text functions.
 */
#include "gui/art/FlowSettingsFile.h"

#include "core/BoundedRead.h"
#include "core/SafeFileWriter.h"

#include <set>

namespace qs::gui
{
namespace
{
// Written under "flowVersion"; readFlowSettings goes by the keys it finds and does not consult
// this number.
constexpr int flowVersion = 1;

// The position in this list is the stored markerType: 0 is "None" and 8 is "Random". Inserting a
// name in the middle would change the meaning of saved files.
juce::StringArray markerNames()
{
    return {"None",           "Filled Circle",   "Circle Outline",   "Filled Square", "Square Outline",
            "Filled Diamond", "Diamond Outline", "Diamond with Dot", "Random"};
}
} // namespace

// The order of the calls is the order of the rows in the panel, and an entry with a section name
// gets a heading above its row. The last argument is the key in flow files and also what
// flowPanelGroupOf sorts rows by, so renaming an id loses the saved value and can move the row to
// another group.
void describePanelParameters (ArtSettings& s, ArtParameterList& list)
{
    const auto add = [&list] (int page, const char* section, const char* name,
                              const char* id) -> ArtParameter& { return list.add (page, section, name, id); };
    add (0, "Flow Lines", "Lines", "lineCount").bind (s.lineCount).range (0, 1000, 1);
    add (0, nullptr, "Steps Min", "stepsMin").bind (s.stepsMin).range (1, 2000, 1);
    add (0, nullptr, "Steps Max", "stepsMax").bind (s.stepsMax).range (1, 2000, 1);
    // Entries without a range call keep the limits a new ArtParameter starts with.
    add (0, nullptr, "Opacity Min", "opacityMin").bind (s.opacityMin);
    add (0, nullptr, "Opacity Max", "opacityMax").bind (s.opacityMax);
    add (0, nullptr, "Width Min", "widthMin").bind (s.widthMin).range (0.1, 10, 0.1);
    add (0, nullptr, "Width Max", "widthMax").bind (s.widthMax).range (0.1, 10, 0.1);
    add (0, nullptr, "Marker Size Min", "markerSizeMin").bind (s.markerSizeMin).range (0, 20, 0.1);
    add (0, nullptr, "Marker Size Max", "markerSizeMax").bind (s.markerSizeMax).range (0, 20, 0.1);
    add (0, nullptr, "Octaves Min", "octavesMin").bind (s.octavesMin).range (1, 8, 1);
    add (0, nullptr, "Octaves Max", "octavesMax").bind (s.octavesMax).range (1, 8, 1);
    add (0, nullptr, "Drift Speed Min", "driftSpeedMin").bind (s.driftSpeedMin).range (0, 5, 0.01);
    add (0, nullptr, "Drift Speed Max", "driftSpeedMax").bind (s.driftSpeedMax).range (0, 5, 0.01);
    // The range must match the list of names: nine names, so 0 to 8. The panel shows a drop-down
    // list in place of a slider when an integer entry has choices.
    add (0, nullptr, "Marker Type", "markerType").bind (s.markerType).range (0, 8, 1).choices = markerNames();
    add (0, nullptr, "Marker Only", "markerOnlyRatio").bind (s.markerOnlyRatio);
    add (0, nullptr, "Position Influence", "positionInfluence").bind (s.positionInfluence).range (0, 4, 0.01);
    add (0, nullptr, "Rotation Influence", "rotationInfluence").bind (s.rotationInfluence).range (0, 4, 0.01);
    add (0, nullptr, "Scale Influence", "scaleInfluence").bind (s.scaleInfluence).range (0, 4, 0.01);
    add (0, nullptr, "Seed Position Influence", "seedPositionInfluence")
        .bind (s.seedPositionInfluence)
        .range (0, 4, 0.01);
    add (0, nullptr, "Base Offset X", "baseOffsetX").bind (s.baseOffsetX).range (-2000, 2000, 1);
    add (0, nullptr, "Base Offset Y", "baseOffsetY").bind (s.baseOffsetY).range (-2000, 2000, 1);
    add (0, nullptr, "Base Rotation", "baseRotation").bind (s.baseRotation).range (-180, 180, 1);
    add (0, nullptr, "Base Scale", "baseScale").bind (s.baseScale).range (0.1, 10, 0.01);
    add (0, nullptr, "Curviness Min", "curvinessMin").bind (s.curvinessMin);
    add (0, nullptr, "Curviness Max", "curvinessMax").bind (s.curvinessMax);
    add (0, nullptr, "Disable Snapping", "flowlineDisableSnapping").bind (s.flowlineDisableSnapping);
    add (0, nullptr, "Start Zone", "startingZone").bind (s.startingZone).range (0, 1, 1).choices = {
        "Outside (perimeter)", "Inside (random)"};
    add (0, nullptr, "Trace Direction", "traceDirection").bind (s.traceDirection).range (0, 2, 1).choices = {
        "Forward", "Backward", "Both"};
    add (0, nullptr, "Start Margin", "startingMargin").bind (s.startingMargin).range (0, 400, 1);
    add (0, nullptr, "Start Randomness", "startingRandomness").bind (s.startingRandomness);
    add (0, nullptr, "Animation Offset", "animationOffset").bind (s.animationOffset).range (-1, 1, 0.01);

    add (0, "Isolines", "Levels", "isolineCount").bind (s.isolineCount).range (1, 64, 1);
    add (0, nullptr, "Unevenness", "isolineUnevenness").bind (s.isolineUnevenness);
    add (0, nullptr, "Spacing", "isolineSpacing").bind (s.isolineSpacing).range (0.005, 0.5, 0.005);
    add (0, nullptr, "Width Min", "isolineWidthMin").bind (s.isolineWidthMin).range (0.1, 6, 0.1);
    add (0, nullptr, "Width Max", "isolineWidthMax").bind (s.isolineWidthMax).range (0.1, 6, 0.1);
    add (0, nullptr, "Opacity Min", "isolineOpacityMin").bind (s.isolineOpacityMin);
    add (0, nullptr, "Opacity Max", "isolineOpacityMax").bind (s.isolineOpacityMax);
    add (0, nullptr, "Resolution", "isolineResolution").bind (s.isolineResolution).range (2, 64, 1);
    add (0, nullptr, "Octaves", "isolineOctaves").bind (s.isolineOctaves).range (1, 8, 1);
    add (0, nullptr, "Noise Scale", "isolineNoiseScale")
        .bind (s.isolineNoiseScale)
        .range (0.0005, 0.02, 0.0005);
    add (0, nullptr, "Disable Snapping", "isolineDisableSnapping").bind (s.isolineDisableSnapping);
    add (0, nullptr, "Smoothing", "isolineSmoothing").bind (s.isolineSmoothing);
    add (1, "Isoline Animation", "Morph Speed", "isolineMorphSpeed").bind (s.isolineMorphSpeed);
    add (1, nullptr, "Move Speed", "isolineMoveSpeed").bind (s.isolineMoveSpeed);
    add (1, nullptr, "Rotate Speed", "isolineRotateSpeed").bind (s.isolineRotateSpeed);
    add (1, nullptr, "Ripple Speed", "isolineRippleSpeed").bind (s.isolineRippleSpeed);
    add (1, nullptr, "Ripple Strength", "isolineRippleStrength").bind (s.isolineRippleStrength);
    add (1, nullptr, "Wave Speed", "isolineWaveSpeed").bind (s.isolineWaveSpeed);
    add (1, nullptr, "Wave Width", "isolineWaveWidth").bind (s.isolineWaveWidth);
    // The panel colours headings whose section starts with "Audio", so the wording of this one
    // matters.
    add (1, "Audio Isolines", "Amount", "isolineAudioReactivity").bind (s.isolineAudioReactivity);
    add (1, nullptr, "Morph", "isolineAudioMorph").bind (s.isolineAudioMorph);
    add (1, nullptr, "Move", "isolineAudioMove").bind (s.isolineAudioMove);
    add (1, nullptr, "Rotate", "isolineAudioRotate").bind (s.isolineAudioRotate);
    add (1, nullptr, "Scale", "isolineAudioBreathing").bind (s.isolineAudioBreathing);
    add (1, nullptr, "Ripple", "isolineAudioRipple").bind (s.isolineAudioRipple);
    add (1, nullptr, "Pulse", "isolineAudioPulse").bind (s.isolineAudioPulse);
    add (1, nullptr, "Thickness", "isolineAudioThickness").bind (s.isolineAudioThickness);

    // flowPanelGroupOf knows this group by the ids noiseType and noiseVisualization and the prefix
    // "pivot". An entry added here under another name would show and hide with the flow lines.
    add (0, "Noise Field", "Noise", "noiseType").bind (s.noiseType).range (0, 7, 1).choices = {
        "Permutation (Fast)",  "Hash (Structured)",  "Simplex (Smooth)", "Ridged (Mountains)",
        "Turbulent (Chaotic)", "Cellular (Organic)", "Blocky (Digital)", "Spiral (Pattern)"};
    add (0, nullptr, "Show Noise", "noiseVisualization").bind (s.noiseVisualization).range (0, 3, 1).choices =
        {"None", "Direction Field", "Grayscale", "Color-Coded"};
    add (0, nullptr, "Pivot", "pivotMode").bind (s.pivotMode).range (0, 4, 1).choices = {
        "Origin (0,0)", "Bounds Center", "Custom X/Y", "Random (Bounds)", "Random (Screen)"};
    add (0, nullptr, "Pivot X", "pivotX").bind (s.pivotX).range (-2000, 2000, 1);
    add (0, nullptr, "Pivot Y", "pivotY").bind (s.pivotY).range (-2000, 2000, 1);
    // Although it follows the noise entries, this id has a group of its own that is shown in every
    // mode.
    add (1, nullptr, "Audio Analysis", "audioAnalysis").bind (s.audioAnalysis);
}

// List 0 is the panel's own and list i + 1 belongs to mode i; buildRows depends on those
// positions.
std::vector<ArtParameterList> collectFlowSettingLists (ArtSettings& settings, ArtModeSet& modes)
{
    std::vector<ArtParameterList> lists;
    lists.emplace_back();
    describePanelParameters (settings, lists.back());
    for (auto& mode : modes)
    {
        lists.emplace_back (mode->getParameterPrefix());
        // The reference from back() is used up within this call, because the next emplace_back may
        // move the lists.
        mode->describeParameters (settings, lists.back());
    }
    // The first list to use an id keeps it. If modes 2 and 5 both describe one id, the entry stays
    // in mode 2's list and is dropped from mode 5's. A list that loses all its entries still stays
    // in place, so the positions of the later ones hold.
    std::set<juce::String> seen;
    for (auto& list : lists)
    {
        auto& entries = list.entries();
        // insert() gives false for an id already in the set, so the test also records the id. It
        // runs once for each entry, so no entry is removed because of its own record.
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&seen] (const ArtParameter& p)
                                       { return !seen.insert (p.id).second; }),
                       entries.end());
    }
    return lists;
}

juce::String writeFlowSettings (const ArtSettings& settings, ArtModeSet& modes)
{
    // Binding needs settings that can be changed, and the caller's are const, so the entries are
    // bound to a copy.
    auto copy = settings;
    auto* root = new juce::DynamicObject();
    // The var takes shared ownership of the object and frees it on return; root is only a shortcut
    // to it.
    const juce::var holder (root);
    // Keeps the index inside the identifier table: a mode of -3 is written as mode 0.
    const int mode = juce::jlimit (0, ArtMode::kNumModes - 1, copy.mode);
    root->setProperty ("modeName", juce::String (artModeIdentifiers[mode].id));
    // "mode" holds the older numbering, for readers that know only that; newer modes have none.
    for (int old = 0; old < 16; ++old)
        if (artModeIndexFromOldIndex (old) == mode)
        {
            // Stopping at the first match writes the lowest old number that leads to this mode.
            root->setProperty ("mode", old);
            break;
        }
    root->setProperty ("flowVersion", flowVersion);
    // The values of all modes are written, not just the current one's. A parameter id equal to one
    // of the fixed keys set above would overwrite it.
    for (const auto& list : collectFlowSettingLists (copy, modes))
        for (const auto& entry : list.entries())
            root->setProperty (entry.id, entry.getValue());
    return juce::JSON::toString (holder);
}

// Keys missing from the text keep the value the settings already have, and keys that no entry uses
// are ignored.
juce::Result readFlowSettings (const juce::String& text, ArtSettings& settings, ArtModeSet& modes)
{
    juce::var parsed;
    // An array is an object to juce::var too: only a real object has properties.
    const auto* object = qs::core::parseJsonText (text, parsed).wasOk() ? parsed.getDynamicObject() : nullptr;
    if (object == nullptr)
        return juce::Result::fail (
            "The file is not a flow settings file: it is empty, truncated or not a JSON object.");
    // Values go into a copy first, so a bad value halfway through the lists leaves the caller's
    // settings as they were.
    auto staged = settings;
    for (auto& list : collectFlowSettingLists (staged, modes))
        for (auto& entry : list.entries())
        {
            if (!object->hasProperty (entry.id))
                continue;
            const auto& value = object->getProperty (entry.id);
            // A string such as "12" is refused, although a var would convert it to 12. A bool
            // passes and counts as 0 or 1.
            const bool number = value.isInt() || value.isInt64() || value.isDouble() || value.isBool();
            if (!number || !std::isfinite ((double)value))
                return juce::Result::fail ("The flow settings file holds \"" + value.toString() + "\" for " +
                                           entry.id + ", which is not a number.");
            entry.setValue ((double)value);
        }
    // kNumModes, one past the last index, stands for "no mode found" here. The identifier comes
    // first; the old number is tried only when the identifier is missing or not recognised.
    int mode = object->hasProperty ("modeName")
                   ? artModeIndexFromId (object->getProperty ("modeName").toString())
                   : ArtMode::kNumModes;
    if (mode == ArtMode::kNumModes && object->hasProperty ("mode"))
    {
        const auto& old = object->getProperty ("mode");
        // A value that is not a number is looked up as -1.
        mode = artModeIndexFromOldIndex (old.isInt() || old.isInt64() || old.isDouble() ? (int)old : -1);
    }
    // With neither key usable, the current mode stays and the load still succeeds.
    if (mode != ArtMode::kNumModes)
        staged.mode = mode;
    settings = staged;
    return juce::Result::ok();
}

juce::Result readFlowSettingsFile (const juce::File& file, ArtSettings& settings, ArtModeSet& modes)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("The flow settings file " + file.getFullPathName() + " does not exist.");
    // 4 MiB, or 4194304 bytes, which also keeps the later cast of the size to int within range.
    constexpr juce::int64 largestFlowSettingsFile = 4 * 1024 * 1024;
    if (const auto regular = qs::core::checkRegularFile (file); regular.failed())
        return juce::Result::fail ("The flow settings file " + file.getFullPathName() +
                                   " cannot be read: " + regular.getErrorMessage() + ".");
    if (file.getSize() > largestFlowSettingsFile)
        return juce::Result::fail ("The file " + file.getFileName() +
                                   " is too large to be a flow settings file.");
    juce::MemoryBlock bytes;
    // The limit is given again because the file may have grown since its size was checked.
    if (const auto read = qs::core::readFileWithin (file, largestFlowSettingsFile, bytes); read.failed())
        return juce::Result::fail ("The flow settings file " + file.getFullPathName() +
                                   " cannot be read: " + read.getErrorMessage() + ".");
    const auto result = readFlowSettings (
        juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize()), settings, modes);
    // The text reader does not know which file it was given, so the name is put in front of its
    // message here.
    if (result.failed())
        return juce::Result::fail (file.getFileName() + ": " + result.getErrorMessage());
    return result;
}

// The whole text is built before the file helper is called. On failure the helper's reason is
// returned with the full path.
juce::Result writeFlowSettingsFile (const juce::File& file, const ArtSettings& settings, ArtModeSet& modes)
{
    if (const auto written =
            qs::core::writeTextFileSafely (file, writeFlowSettings (settings, modes), "\r\n");
        written.failed())
        return juce::Result::fail ("Could not write " + file.getFullPathName() + ": " +
                                   written.getErrorMessage() + ".");
    return juce::Result::ok();
}
} // namespace qs::gui
