#include "gui/art/InterferenceMode.h"

#include "gui/art/FlowField.h"

#include <cmath>

namespace qs::gui
{
namespace
{
std::uint32_t rotateLeft (std::uint32_t x, int bits) noexcept
{
    return (x << bits) | (x >> (32 - bits));
}

// An integer hash onto 0..1, so that every source keeps its own wobble from frame to frame.
float sourceRandom (std::uint32_t seed, std::uint32_t offset) noexcept
{
    std::uint32_t x = seed + offset;
    x ^= x >> ((x >> 28) + 4u);
    x *= 277803737u;
    x ^= x >> 22;
    return (float)((double)x / 4294967296.0);
}

void setBit (std::vector<std::uint32_t>& bits, int n) noexcept
{
    bits[(size_t)(n / 32)] |= 1u << (n % 32);
}
bool hasBit (const std::vector<std::uint32_t>& bits, int n) noexcept
{
    return (bits[(size_t)(n / 32)] & (1u << (n % 32))) != 0;
}

float pixelUnit (const ArtFrameInput& frame) noexcept
{
    return std::isfinite (frame.uiScale) && frame.uiScale > 0.0f ? juce::jlimit (0.25f, 4.0f, frame.uiScale)
                                                                 : 1.0f;
}
} // namespace

void InterferenceMode::describeParameters (ArtSettings& settings, ArtParameterList& list)
{
    auto& s = settings.interference;
    const auto describe = [] (ArtParameter& p, const char* text) { p.description = text; };
    describe (
        list.add (0, "Tank", "Sources", "Sources").bind (s.sources).range (2, 16, 1),
        "Point sources radiating waves. Each owns a slice of the frequency axis, lowest at the centre.");
    describe (
        list.add (0, nullptr, "Wavelength Max", "WavelengthMax").bind (s.wavelengthMax).range (4, 400, 1),
        "Wavelength of the lowest band's source, in pixels.");
    describe (
        list.add (0, nullptr, "Wavelength Min", "WavelengthMin").bind (s.wavelengthMin).range (4, 200, 1),
        "Wavelength of the highest band's source. The spread between the two is what makes the fringes "
        "beat.");
    describe (list.add (0, nullptr, "Damping", "Damping").bind (s.damping),
              "How quickly a wave fades with distance from its source. 0 fills the tank with every wave.");
    describe (list.add (0, "Contours", "Levels", "ContourLevels").bind (s.contourLevels).range (1, 12, 1),
              "Iso-lines on each side of zero. Crests are drawn brightest, troughs a little dimmer.");
    describe (list.add (0, nullptr, "Resolution", "Resolution").bind (s.resolution).range (2, 24, 1),
              "Pixels per marching-squares cell. Lower is smoother and costs more.");
    describe (list.add (0, nullptr, "Line Width", "LineWidth").bind (s.lineWidth).range (0.2, 4, 0.05),
              "Stroke width of the outermost contours. Every other level is drawn a little thinner.");
    describe (list.add (0, nullptr, "Opacity Min", "OpacityMin").bind (s.opacityMin),
              "Opacity of the contour nearest zero.");
    describe (list.add (0, nullptr, "Opacity Max", "OpacityMax").bind (s.opacityMax),
              "Opacity of the highest contour, and of the source rings.");
    describe (list.add (0, nullptr, "Show Sources", "ShowSources").bind (s.showSources).range (0, 1, 1),
              "Draw a ring at each source, sized by its amplitude.");
    describe (list.add (1, "Motion", "Wave Speed", "PhaseSpeed").bind (s.phaseSpeed).range (0, 2, 0.01),
              "How fast the waves travel outward. The fringes between sources stay put; the waves move "
              "through them.");
    describe (list.add (1, nullptr, "Drift", "DriftSpeed").bind (s.driftSpeed),
              "How fast the sources wander. The fringes migrate with them.");
    describe (list.add (1, "Audio Reactivity", "Band Amplitude", "AudioAmplitude").bind (s.audioAmplitude),
              "How much a source's amplitude follows the energy in its band. With no analysis, the level "
              "drives every source.");
    describe (list.add (1, nullptr, "Silence Floor", "SilenceFloor").bind (s.silenceFloor),
              "Amplitude every source keeps when nothing is playing, so the tank still ripples.");
    describe (list.add (1, nullptr, "Onset Swell", "AudioOnset").bind (s.audioOnset),
              "An onset swells the source nearest the band it came from, then lets it settle.");
    list.addAudioMotion (s.motion, true, {});
}

void InterferenceMode::buildSources (const ArtRenderContext& context, int count, float cell,
                                     juce::Rectangle<float> view)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& features = context.features;
    const float twoPi = juce::MathConstants<float>::twoPi, pi = juce::MathConstants<float>::pi;
    const float T = frame.time;
    const float* p = frame.signature;
    const float unit = pixelUnit (frame);
    const float wavelengthMin = juce::jlimit (4.0f, 200.0f, s.wavelengthMin) * unit;
    const float wavelengthMax = juce::jlimit (4.0f, 400.0f, s.wavelengthMax) * unit;
    const float dampingSetting = juce::jlimit (0.0f, 1.0f, s.damping);
    const float audioAmplitude = juce::jlimit (0.0f, 1.0f, s.audioAmplitude);
    const float silenceFloor = juce::jlimit (0.0f, 1.0f, s.silenceFloor);
    const float onsetAmount = juce::jlimit (0.0f, 1.0f, s.audioOnset);
    const float drift = T * juce::jlimit (0.0f, 1.0f, s.driftSpeed);
    const float phaseSpeed = juce::jlimit (0.0f, 2.0f, s.phaseSpeed);
    sources.resize ((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        auto& source = sources[(size_t)i];
        const float e = ((float)i + 0.5f) / (float)count;
        const float r = std::sqrt (e) * (p[1] * 0.35f + 0.55f);
        const float a = (float)i * 2.3999631f + p[0] * twoPi + r * (p[2] - 0.5f) * pi;
        const std::uint32_t g = rotateLeft (((std::uint32_t)i * 0x9E3779B1u) ^ 0x1F2E3D4Cu, 13) * 0xDEDC5689u;
        const float wobbleX =
            (sourceRandom (g, 0x32F9B4B9u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0x5F8C2C6Eu) * twoPi;
        const float wobbleY =
            (sourceRandom (g, 0x8C1EA423u) * 0.8f + 0.6f) * drift + sourceRandom (g, 0xB8B11BD8u) * twoPi;
        source.x = view.getCentreX() + (fastSin (wobbleX) * 0.1f + std::cos (a) * r) * view.getWidth() * 0.5f;
        source.y =
            view.getCentreY() + (fastSin (wobbleY) * 0.1f + std::sin (a) * r) * view.getHeight() * 0.5f;
        const float lambda = juce::jmax (
            std::exp (std::log (wavelengthMax) + (std::log (wavelengthMin) - std::log (wavelengthMax)) * e),
            3.0f * cell);
        source.waveNumber = twoPi / lambda;
        source.damping = dampingSetting / lambda;
        source.phase = sourceRandom (g, 0xE543938Du) * twoPi + phaseSpeed * twoPi * T;
        float energy;
        if (features.valid != 0)
        {
            const float position = e * 24.0f - 0.5f;
            const int low = juce::jlimit (0, 23, (int)std::floor (position));
            const int high = juce::jmin (low + 1, 23);
            const float frac = juce::jlimit (0.0f, 1.0f, position - (float)low);
            energy = features.bands[low] + (features.bands[high] - features.bands[low]) * frac;
        }
        else
            energy = features.level;
        source.amplitude = energy * audioAmplitude + silenceFloor;
        if (onsetAmount > 0.001f && features.onsetEnvelope > 0.001f)
        {
            const float q = (e - features.onsetCentroid) * (float)count;
            source.amplitude += std::exp (-q * q) * onsetAmount * 0.8f * features.onsetEnvelope;
        }
    }
}

void InterferenceMode::render (const ArtRenderContext& context, ArtLayerList& layers)
{
    const auto& frame = context.frame;
    const auto& s = frame.settings.interference;
    const auto& grid = context.grid;
    const auto view = grid.getVisibleBounds();
    if (frame.width <= 0.0f || frame.height <= 0.0f || view.getWidth() <= 0.0f || view.getHeight() <= 0.0f)
    {
        itemCount = 0;
        return;
    }
    const int n = juce::jlimit (2, 16, s.sources);
    const int levels = juce::jlimit (1, 12, s.contourLevels);
    // Cells, wavelengths and rings are given at interface scale 1: a larger page shows the same
    // picture, not a finer one.
    const float unit = pixelUnit (frame);
    const float cell = (float)juce::jlimit (2, 24, s.resolution) * unit;
    buildSources (context, n, cell, view);

    const float vx = view.getX(), vy = view.getY();
    const int cols = (int)std::floor (view.getWidth() / cell),
              rows = (int)std::floor (view.getHeight() / cell);
    const int pointColumns = cols + 2, pointRows = rows + 2;
    const int cellColumns = cols + 1;
    field.assign ((size_t)(pointColumns * pointRows), 0.0f);
    const bool masked = !grid.allFree;
    if (masked)
    {
        cellMask.assign ((size_t)((cellColumns * (rows + 1) + 31) / 32), 0u);
        sampleMask.assign ((size_t)((pointColumns * pointRows + 31) / 32), 0u);
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= cols; ++j)
                if (grid.contains (vx + ((float)j + 0.5f) * cell, vy + ((float)i + 0.5f) * cell))
                {
                    setBit (cellMask, i * cellColumns + j);
                    for (int corner : {i * pointColumns + j, i * pointColumns + j + 1,
                                       (i + 1) * pointColumns + j, (i + 1) * pointColumns + j + 1})
                        setBit (sampleMask, corner);
                }
    }

    int evaluated = 0;
    for (int i = 0; i < pointRows; ++i)
        for (int j = 0; j < pointColumns; ++j)
        {
            const int index = i * pointColumns + j;
            if (masked && !hasBit (sampleMask, index))
                continue;
            const float x = vx + (float)j * cell, y = vy + (float)i * cell;
            float sum = 0.0f;
            for (const auto& source : sources)
            {
                const float d = std::hypot (x - source.x, y - source.y);
                sum += fastSin (d * source.waveNumber - source.phase) * source.amplitude /
                       (d * source.damping + 1.0f);
            }
            field[(size_t)index] = sum;
            ++evaluated;
        }
    itemCount = evaluated * n;

    float G = 0.0f;
    for (const auto& source : sources)
        G = juce::jmax (G, source.amplitude);
    const float lineWidth = juce::jlimit (0.2f, 4.0f, s.lineWidth);
    const float opacityMin = juce::jlimit (0.0f, 1.0f, s.opacityMin);
    const float opacityMax = juce::jlimit (0.0f, 1.0f, s.opacityMax);
    if (G > 0.0001f)
        for (int j = 1; j <= levels; ++j)
        {
            const float level = (float)j * G * 0.8f / (float)levels;
            const float width = j % 2 == 1 ? lineWidth : lineWidth * 0.65f;
            const float o = opacityMin + (opacityMax - opacityMin) *
                                             (levels < 2 ? 1.0f : (float)(j - 1) / (float)(levels - 1));
            juce::Path crest, trough;
            const auto* mask = masked ? cellMask.data() : nullptr;
            traceContour (field.data(), pointColumns, pointRows, cell, cell, {vx, vy}, level, mask, crest);
            traceContour (field.data(), pointColumns, pointRows, cell, cell, {vx, vy}, -level, mask, trough);
            addArtPath (layers, std::move (crest), width, juce::jlimit (0.0f, 1.0f, o), false);
            addArtPath (layers, std::move (trough), width, juce::jlimit (0.0f, 1.0f, 0.85f * o), false);
        }

    if (s.showSources)
    {
        juce::Path rings;
        for (const auto& source : sources)
            if (grid.contains (source.x, source.y))
            {
                const float r = (source.amplitude * 6.0f + 2.0f) * unit;
                rings.addEllipse (source.x - r, source.y - r, 2.0f * r, 2.0f * r);
            }
        addArtPath (layers, std::move (rings), lineWidth, opacityMax, false);
    }
}
} // namespace qs::gui
