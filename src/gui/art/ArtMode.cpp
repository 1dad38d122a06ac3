/*
 * Names and describes the art modes, creates them, and turns textual ids or old numbers into
 * current positions. A mode's number is its place in artModeIdentifiers, and the descriptions and
 * createArtModes follow the same order. Lookups answer kNumModes when nothing matches, and the two
 * text getters turn that value into an empty string, so a failed lookup can be passed straight to
 * them.
 */
#include "gui/art/ArtMode.h"

#include "gui/art/AttractorMode.h"
#include "gui/art/ContoursMode.h"
#include "gui/art/EyeMode.h"
#include "gui/art/FlowLineModes.h"
#include "gui/art/HalftoneMode.h"
#include "gui/art/InterferenceMode.h"
#include "gui/art/LatticeMode.h"
#include "gui/art/PitchSpiralMode.h"
#include "gui/art/PortraitMode.h"
#include "gui/art/RecurrenceMode.h"
#include "gui/art/RidgelinesMode.h"
#include "gui/art/SoundTerrainMode.h"
#include "gui/art/SpectralTerrainMode.h"

namespace qs::gui
{
// The position here is the mode's index, so moving an entry means moving its description and its
// push_back in createArtModes too, and checking the fixed numbers in artModeIndexFromId.
const ArtModeIdentifier artModeIdentifiers[ArtMode::kNumModes] = {
    {"flowlines", "Flow Lines"},        {"streamlines", "Streamlines"},
    {"contours", "Contours"},           {"ridgelines", "Ridgelines"},
    {"halftone", "Halftone"},           {"lattice", "Lattice"},
    {"terrain", "Spectral Terrain"},    {"spiral", "Pitch Spiral"},
    {"attractor", "Strange Attractor"}, {"interference", "Interference"},
    {"recurrence", "Recurrence Plot"},  {"portrait", "Phase Portrait"},
    {"soundterrain", "Sound Terrain"},  {"eye", "Eye"}};

// Indexed by the old numbering, so the order must stay as it is. Entries with no match in
// artModeIdentifiers, such as "rings" or "flock", keep their slots so that later numbers still
// point at the right id; they resolve to kNumModes.
const char* const legacyArtModeIdentifiers[16] = {"flowlines",    "streamlines", "contours",  "ridgelines",
                                                  "halftone",     "lattice",     "rings",     "chladni",
                                                  "terrain",      "spiral",      "attractor", "reaction",
                                                  "interference", "flock",       "engraving", "recurrence"};

// Neighbouring literals join into one string, so only the commas separate entries. A comma lost
// between two modes would merge their texts, shift the later ones down and leave the last pointer
// null.
const char* const artModeDescriptions[ArtMode::kNumModes] = {
    "The flow field traced with 8-direction snapping: the circuit-board look.",
    "The flow field traced without snapping and smoothed.",
    "Level sets of the height field, marched: a topographic map of the parameters.",
    "A stack of rows, each pushed up into a ridge by the field beneath it.",
    "A grid of dots the field sizes, like a printed screen.",
    "A grid of nodes warped along the field's gradient, joined by its edges.",
    "The last moments of the spectrum as a landscape in perspective: the newest row at the front, the oldest "
    "on the horizon.",
    "Log frequency wound into a spiral, one turn per octave: the same pitch class is always at the same "
    "angle and harmonics line up radially.",
    "A chaotic map iterated thousands of times per frame and plotted as a point cloud. The plugin's "
    "parameters set its coefficients and the signal bends them.",
    "A ripple tank: point sources, one per band, radiate circular waves whose interference fringes are drawn "
    "as contours.",
    "A recurrence plot of the waveform: a dot wherever two moments of the signal look alike. Periodic sound "
    "draws diagonal stripes, noise draws fog, a transient cuts a cross.",
    "A phase portrait: the sound drawn against itself a quarter of a period later. A sine is a circle and "
    "every harmonic adds a loop; a steady note is a clean knot, a noisy one a scribble. The pitch turns it, "
    "the level sizes it, and each frame leaves a widening echo.",
    "A vast landscape of specks. The parameters are where you are in it -- a new preset flies somewhere else "
    "-- and the notes and the sound shape the land under you. Drag to turn the view, double-click to put it "
    "back.",
    "A digital eye, very close: an eyeball filling the page with circuit-board veins running out from the "
    "iris, all of it on the sphere, so it turns as a ball does. It looks at the mouse pointer and, when the "
    "pointer rests, about on its own. Hold a knob and it looks at the knob. The veins light with the sound, "
    "hits send light along them, the pupil reacts, and it blinks. The mouse wheel zooms; a double-click puts "
    "the zoom back."};

ArtModeSet createArtModes()
{
    // Each call makes a fresh set owned by the caller, so modes in different sets do not share
    // their member state. The push order has to match artModeIdentifiers, or an index would name
    // one mode and run another.
    ArtModeSet modes;
    modes.reserve (ArtMode::kNumModes);
    modes.push_back (std::make_unique<FlowLinesMode>());
    modes.push_back (std::make_unique<StreamlinesMode>());
    modes.push_back (std::make_unique<ContoursMode>());
    modes.push_back (std::make_unique<RidgelinesMode>());
    modes.push_back (std::make_unique<HalftoneMode>());
    modes.push_back (std::make_unique<LatticeMode>());
    modes.push_back (std::make_unique<SpectralTerrainMode>());
    modes.push_back (std::make_unique<PitchSpiralMode>());
    modes.push_back (std::make_unique<AttractorMode>());
    modes.push_back (std::make_unique<InterferenceMode>());
    modes.push_back (std::make_unique<RecurrenceMode>());
    modes.push_back (std::make_unique<PortraitMode>());
    modes.push_back (std::make_unique<SoundTerrainMode>());
    modes.push_back (std::make_unique<EyeMode>());
    return modes;
}

int artModeIndexFromId (const juce::String& id)
{
    const auto text = id.trim();
    if (text.isEmpty())
        return ArtMode::kNumModes;
    // "circuit" and "isolines" are accepted as further names for flowlines and contours. They are
    // not in the table, so their positions are written out here and do not follow a reordering.
    if (text.equalsIgnoreCase ("circuit"))
        return 0;
    if (text.equalsIgnoreCase ("isolines"))
        return 2;
    // Case is ignored, so " Terrain " is trimmed, matches "terrain" and gives 6.
    for (int i = 0; i < ArtMode::kNumModes; ++i)
        if (text.equalsIgnoreCase (artModeIdentifiers[i].id))
            return i;
    return ArtMode::kNumModes;
}

int artModeIndexFromOldIndex (int oldIndex)
{
    // The bounds are those of the 16 legacy entries, not of kNumModes: 14 and 15 are valid old
    // numbers.
    if (oldIndex < 0 || oldIndex > 15)
        return ArtMode::kNumModes;
    // Going through the id lets a mode change position between the two numberings: old 8 is
    // "terrain", now 6, and old 15 is "recurrence", now 10.
    return artModeIndexFromId (legacyArtModeIdentifiers[oldIndex]);
}

juce::String getArtModeDisplayName (int index)
{
    // Also catches kNumModes, the lookups' answer for no such mode, which would otherwise read one
    // past the table.
    if (index < 0 || index >= ArtMode::kNumModes)
        return {};
    return artModeIdentifiers[index].displayName;
}

juce::String getArtModeDescription (int index)
{
    if (index < 0 || index >= ArtMode::kNumModes)
        return {};
    // The descriptions are plain ASCII, which juce::String expects when built from a const char*;
    // other characters would need an explicit UTF-8 conversion.
    return artModeDescriptions[index];
}
} // namespace qs::gui
