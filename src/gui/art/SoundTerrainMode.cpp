#include "gui/art/SoundTerrainMode.h"

#include <cmath>

namespace qs::gui
{
void SoundTerrainMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& t = settings.terrain3d;
    struct Row
    {
        const char* id;
        const char* name;
        const char* section;
        int page;
        double min, max, step;
        float* f;
        int* i;
        bool* b;
        const char* description;
    };
    const Row rows[] = {
        {"Particles", "Amount", "Specks", 0, 200, 30000, 1, nullptr, &t.particles, nullptr,
         "How many specks make the land: on the screen, and in a margin round it a quarter of its size, so "
         "the "
         "land never ends just past the edge as the view turns."},
        {"Arrangement", "Arrangement", nullptr, 0, 0, 3, 1, nullptr, &t.arrangement, nullptr,
         "Loose, or settled along the land's ridgelines or isolines, so the lines are made of specks. From "
         "the "
         "parameters: each preset picks one of the three, and the land turns into it over a few seconds."},
        {"Snap", "Snap", nullptr, 0, 0, 1, 0.01, &t.snap, nullptr, nullptr,
         "How tightly the specks keep to their lines as the land moves under them."},
        {"ParticleSize", "Size", nullptr, 0, 0.4, 4, 0.05, &t.particleSize, nullptr, nullptr,
         "Radius of a speck in focus, in pixels."},
        {"Brightness", "Brightness", nullptr, 0, 0, 1, 0.01, &t.brightness, nullptr, nullptr, nullptr},
        {"Density", "Line Density", nullptr, 0, 8, 60, 1, nullptr, &t.density, nullptr,
         "How many lines the specks settle on, across the land's height. A brighter sound packs them closer "
         "(Bright Lines)."},
        {"Vastness", "Horizon", "Land", 0, 0.5, 3, 0.01, &t.vastness, nullptr, nullptr,
         "How far away the land fades into the haze. Higher shows more land behind the middle of the scene, "
         "and "
         "smaller; the ranges the notes raise travel further before they go."},
        {"Relief", "Relief", nullptr, 0, 0.2, 2.5, 0.01, &t.relief, nullptr, nullptr, nullptr},
        {"Drift", "Drift", nullptr, 0, 0, 1.5, 0.01, &t.drift, nullptr, nullptr,
         "How fast the ranges the notes raise travel off to the horizon."},
        {"NoteLift", "Note Lift", nullptr, 0, 0, 1, 0.01, &t.noteLift, nullptr, nullptr,
         "How much the sounding notes raise the land."},
        {"Swell", "Swell", nullptr, 0, 0, 1, 0.01, &t.swell, nullptr, nullptr,
         "How much the whole land rises with loudness, and jumps on an attack. From above it looks like the "
         "camera moving in and out; at 0 the land keeps its height."},
        {"BrightLines", "Bright Lines", nullptr, 0, 0, 1, 0.01, &t.brightLines, nullptr, nullptr,
         "How much a brighter sound packs the lines closer, which looks like a zoom in. At 0 they keep the "
         "spacing Line Density sets."},
        {"Beacons", "Beacons", "Snapshots On The Land", 0, 0, 1, 1, nullptr, nullptr, &t.beacons,
         "The A-F snapshot playing stands where its sound takes you, as a vertical line of light with a ring "
         "at "
         "its foot: ahead on a flight, under you when you are there. Past the haze it stands at the "
         "horizon."},
        {"RingSize", "Ring Size", nullptr, 0, 0, 1, 0.01, &t.ringSize, nullptr, nullptr,
         "The radius of the ring at a beacon's foot, in units of land. 0: no ring."},
        {"PlaceNames", "Place Names", nullptr, 0, 0, 1, 1, nullptr, nullptr, &t.placeNames,
         "Beside the beacon, its letter and the address of where it stands (B: Noam - 3A71-0C4F): the "
         "region's "
         "name, then a smaller area in it, then a smaller spot in that. Off: the letter alone."},
        {"Dof", "Blur", "Lens", 1, 0, 1, 0.01, &t.dof, nullptr, nullptr,
         "Depth of field: how far out of focus the near and the far get."},
        {"Bokeh", "Bokeh", nullptr, 1, 1, 24, 0.1, &t.bokeh, nullptr, nullptr,
         "How big a fully out-of-focus speck grows, in times its size."},
        {"Focus", "Focus", nullptr, 1, -0.5, 0.5, 0.01, &t.focus, nullptr, nullptr,
         "Where the focus sits: 0 between the nearest land in view and the farthest, below nearer, above "
         "farther."},
        {"FocusRange", "Sharp Zone", nullptr, 1, 0.02, 1, 0.01, &t.focusRange, nullptr, nullptr,
         "How deep the zone in focus is, measured on what is in view, so it follows the tilt: at 0.35 the "
         "nearest and the farthest land are a little out of focus, lower blurs them more, higher less."},
        {"Heading", "Heading", "Camera", 1, -180, 180, 0.5, &t.heading, nullptr, nullptr,
         "Which way the camera faces, in degrees. Dragging on the art across sets it; a double-click puts it "
         "and "
         "Tilt back."},
        {"ViewHeight", "Tilt", nullptr, 1, 0.06, 1.3, 0.01, &t.viewHeight, nullptr, nullptr,
         "How far the camera looks down. Dragging on the art up and down sets it."},
        {"Height", "View Height", nullptr, 1, 0.5, 2, 0.01, &t.height, nullptr, nullptr,
         "How high and far back the camera stands."},
        {"Zoom", "Zoom", nullptr, 1, 0.5, 2, 0.01, &t.zoom, nullptr, nullptr, nullptr},
        {"Orbit", "Orbit", nullptr, 1, -6, 6, 0.05, &t.orbit, nullptr, nullptr,
         "A slow turn round the point the camera looks at that never stops, in degrees a second: 1 goes "
         "round "
         "once in six minutes. Below 0 the other way; 0 holds still."},
        {"TravelTime", "Travel Time", "Parameters Move The Camera", 1, 0.2, 8, 0.05, &t.travelTime, nullptr,
         nullptr, "Seconds to fly to where new parameters put the camera."},
        {"PlaceAmount", "Place", nullptr, 1, 0, 1, 0.01, &t.placeAmount, nullptr, nullptr,
         "How far the parameters move the camera across the land."},
        {"TurnAmount", "Turn", nullptr, 1, 0, 1, 0.01, &t.turnAmount, nullptr, nullptr,
         "How far they turn it from its Heading. At 1 a preset can face any way."},
        {"AngleAmount", "Tilt, Zoom, Height", nullptr, 1, 0, 1, 0.01, &t.angleAmount, nullptr, nullptr,
         "How far they tilt it, zoom it and raise or lower it from where the dials above set it."},
        {"FlightArc", "Flight Arc", nullptr, 1, 0, 1, 0.01, &t.flightArc, nullptr, nullptr,
         "On a long journey the camera rises and pulls back, and comes down as it arrives."},
        {"CameraRide", "Camera Ride", nullptr, 1, 0, 1, 0.01, &t.cameraRide, nullptr, nullptr,
         "How far the camera pulls back when the music raises the land in front of it. At 0 it holds still, "
         "standing back far enough for the loudest swell; at 1 it backs off on every loud attack and creeps "
         "back "
         "in after."},
        {"Escape", "Escape", "Audio Reactivity", 1, 0, 1, 0.01, &t.escape, nullptr, nullptr,
         "A loud attack sends some of the specks near it straight up and away, for good. Quiet notes send "
         "none."},
        {"Disturb", "Disturb", nullptr, 1, 0, 1, 0.01, &t.disturb, nullptr, nullptr,
         "How hard a note-on stirs the land and the specks near its key."},
        {"NoteSpread", "Spread", nullptr, 1, 0, 1, 0.01, &t.noteSpread, nullptr, nullptr,
         "Where the notes land. At 0 along their keys, low on the left, near the front; higher, each note "
         "has its "
         "own place anywhere in the view, near or far, and goes there every time. The parameters lay them "
         "out, "
         "so every preset puts them somewhere else."},
        {"Scatter", "Scatter", nullptr, 1, 0, 1, 0.01, &t.scatter, nullptr, nullptr,
         "How far from its key a note's disturbance may land, at random, and how far its shape turns."},
        {"RippleShape", "Ripple Shape", nullptr, 1, 0, 4, 1, nullptr, &t.rippleShape, nullptr,
         "What a note-on's ripple runs out from: a line, or the outline of a triangle, a square or a "
         "hexagon, "
         "whose waves run inward too. Mixed: each note its own, chosen by the parameters, as its place is."},
    };
    for (const auto& row : rows)
    {
        auto& entry = list.add (row.page, row.section, row.name, row.id);
        if (row.f != nullptr)
            entry.bind (*row.f);
        else if (row.i != nullptr)
            entry.bind (*row.i);
        else
            entry.bind (*row.b);
        entry.range (row.min, row.max, row.step);
        if (row.description != nullptr)
            entry.description = row.description;
    }
    list.find (list.getPrefix() + "Arrangement")->choices = {"Loose dust", "On ridgelines", "On isolines",
                                                             "From the parameters"};
    list.find (list.getPrefix() + "RippleShape")->choices = {"Lines", "Triangles", "Squares", "Hexagons",
                                                             "Mixed"};
}

void SoundTerrainMode::mouseDragged (ArtSettings& settings, float dx, float dy)
{
    auto& t = settings.terrain3d;
    t.heading = (float)std::remainder ((double)t.heading + 0.35 * dx, 360.0);
    t.viewHeight = juce::jlimit (0.06f, 1.3f, t.viewHeight + 0.003f * dy);
}

void SoundTerrainMode::resetView (ArtSettings& settings)
{
    settings.terrain3d.heading = 0.0f;
    settings.terrain3d.viewHeight = 0.45f;
}

void SoundTerrainMode::mouseWheel (ArtSettings& settings, float deltaY)
{
    // The wheel moves Zoom freely within 0.7..1.3 and never pushes a value set outside it further out.
    auto& zoom = settings.terrain3d.zoom;
    zoom = juce::jlimit (juce::jmin (zoom, 0.7f), juce::jmax (zoom, 1.3f), zoom * std::exp (0.15f * deltaY));
}
} // namespace qs::gui
