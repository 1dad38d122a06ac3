/*
 * Turns the newest stereo samples into levels, histories and meter values for one or two display
 * halves, then paints those halves. Each frame starts with update, which copies the samples out of
 * the ring and lets analyse and feedLoudness refresh the stored state and the readouts. drawShapes
 * then paints from that state, so it needs an update with the same settings before it. Text is
 * never painted along with the shapes: addText collects it with its font and clip, and drawTexts
 * paints such a list later, on another thread if need be. The rest is the shared mapping of
 * frequency and level to pixels, which keeps grids, traces and labels in line.
 */
#include "gui/visualiser/VisualizerRenderer.h"

#include "gui/visualiser/StereoAnalysis.h"
#include "gui/visualiser/VisualizerSampleRing.h"
#include "gui/visualiser/WaveformSync.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::gui
{
namespace
{
// Counted per analysed frame, not per second, so the fall speeds up with the frame rate. A level
// drops by 72 dB in 24 frames.
constexpr float releaseDbPerFrame = 3.0f;
// One entry per analysed frame, so the time the history spans depends on the frame rate too.
constexpr int historyLength = 160;
// One column per analysed frame and one row per step of the logarithmic frequency scale. The image
// keeps this size whatever the size of the display and is stretched when drawn.
constexpr int spectrogramColumns = 400, spectrogramRows = 128;
constexpr float loudnessLowest = -60.0f, loudnessTarget = -23.0f;

// A palette without a typeface falls back to JUCE's default font, at the same height.
juce::Font fontFor (const VisualizerPalette& palette, float scale)
{
    const auto font = palette.typeface != nullptr ? juce::Font (palette.typeface) : juce::Font();
    return font.withHeight (10.0f * scale);
}

// The outline goes down first and is one scaled pixel wider on each side (3.2 against 1.2 at scale
// 1). In the other order it would cover the trace.
void strokeTrace (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                  const VisualizerPalette& palette, float scale)
{
    const float width = 1.2f * scale;
    if (palette.outlineTraces)
    {
        g.setColour (palette.outline);
        g.strokePath (path, juce::PathStrokeType (width + 2.0f * scale));
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
}

juce::Colour gridColour (const VisualizerPalette& palette)
{
    return palette.grid.withMultipliedAlpha (palette.gridAlpha);
}

// From 1000 Hz up the value is given in thousands, with one decimal only below 10000 Hz and only
// when it isn't a whole thousand: 440 stays "440", 1500 becomes "1.5k".
juce::String frequencyLabel (float hz)
{
    return hz >= 1000.0f
               ? juce::String (hz / 1000.0f, hz < 10000.0f && std::fmod (hz, 1000.0f) != 0.0f ? 1 : 0) + "k"
               : juce::String (juce::roundToInt (hz));
}

// A meter without a finite value yet shows "-inf" in place of a number; drawLoudness leaves out
// its bar by the same test.
juce::String lufsText (float lufs)
{
    return std::isfinite (lufs) ? juce::String (lufs, 1) : juce::String ("-inf");
}

// The right end of the frequency scale: half the sample rate, but at most 20 kHz. 48000 gives
// 20000, 22050 gives 11025.
float topFrequency (double sampleRate)
{
    return (float)juce::jmin (20000.0, sampleRate * 0.5);
}

// The plot of a frequency view: the half without its bottom strip for frequency labels.
juce::Rectangle<float> plotArea (juce::Rectangle<float> area, float scale)
{
    // The 18 units cut off at the left and the 10 at the bottom are where drawFrequencyGrid puts
    // its labels, outside the plot it is given. Change these margins together with the label boxes
    // there.
    return area.reduced (3.0f * scale).withTrimmedBottom (10.0f * scale).withTrimmedLeft (18.0f * scale);
}

} // namespace

VisualizerRenderer::VisualizerRenderer()
{
    // All buffers get their full size once, here, so that update can fill them without allocating.
    // The sample buffers must hold whatever samplesNeeded asks for, because readNewest writes
    // straight into them.
    for (auto& s : samples)
        s.assign ((size_t)VisualizerSettings::maxSamples, 0.0f);
    // This size is also the limit that feedLoudness passes to readSince, so it caps how much of
    // the stream one frame can take in.
    for (auto& s : loudnessScratch)
        s.assign ((size_t)VisualizerSampleRing::capacity / 2, 0.0f);
    for (auto& half : halves)
    {
        half.correlationHistory.assign ((size_t)historyLength, 0.0f);
        // The image starts fully transparent. drawSpectrogram tells columns not yet written by
        // their zero alpha.
        half.spectrogram = juce::Image (juce::Image::ARGB, spectrogramColumns, spectrogramRows, true);
    }
}

void VisualizerRenderer::setSampleRate (double newRate)
{
    // The negated form also turns away NaN, for which each comparison is false. A rejected rate
    // leaves the old one in force, and an unchanged rate returns early so that the loudness meter
    // isn't prepared again.
    if (!(std::isfinite (newRate) && newRate >= 8000.0 && newRate <= 768000.0) || newRate == sampleRate)
        return;
    sampleRate = newRate;
    loudness.prepare (sampleRate);
}

const std::vector<float>& VisualizerRenderer::getSpectrumLevels (int half, int channel) const
{
    // An index outside 0 to 1 is limited to the nearer half, and any non-zero channel means the
    // second. The levels are left and right, or mid and side when the half was last analysed in
    // that mode.
    return halves[(size_t)juce::jlimit (0, 1, half)].levels[channel != 0 ? 1 : 0];
}

// Logarithmic scale from lowestHz at the left edge to topHz at the right, so equal ratios take
// equal widths: between 20 and 20000 Hz, 200 Hz lands a third of the way across. topHz must lie
// above lowestHz or the span is zero or negative. Frequencies below lowestHz land left of the
// plot, and the floor of 1 Hz keeps the logarithm finite.
float VisualizerRenderer::frequencyToX (float hz, float topHz, juce::Rectangle<float> plot)
{
    const float span = std::log (topHz / lowestHz);
    return plot.getX() + plot.getWidth() * std::log (juce::jmax (hz, 1.0f) / lowestHz) / span;
}

float VisualizerRenderer::levelToY (float db, juce::Rectangle<float> plot)
{
    // 0 dB is the top edge and bottomDb the lower one, so half of bottomDb lands at mid-height.
    // Levels beyond either end stay on the edge.
    return plot.getY() + plot.getHeight() * juce::jlimit (0.0f, 1.0f, db / bottomDb);
}

std::array<juce::Rectangle<float>, 2> VisualizerRenderer::halfAreas (juce::Rectangle<float> area, bool linked,
                                                                     float gap)
{
    // Linked, the first half takes everything and the second is empty; callers then handle only
    // the first.
    if (linked)
        return {area, {}};
    // A width of 404 with a gap of 4 gives two halves of 200, the second starting at 204.
    // VisualizerLayout::compute works out the same split to place the right half's mode box, so
    // the two must change together.
    const float width = (area.getWidth() - gap) * 0.5f;
    return {area.withWidth (width), area.withLeft (area.getRight() - width)};
}

void VisualizerRenderer::update (const VisualizerSettings& settings, const VisualizerSampleRing& ring)
{
    // Fewer samples than asked for may be there. sampleCount holds the number read, and each later
    // window is counted back from its end, so that it covers the newest samples.
    sampleCount = ring.readNewest (samples[0].data(), samples[1].data(), settings.samplesNeeded());
    bool loudnessWanted = false;
    // Linked, the second half is neither analysed nor cleared: it keeps its levels and histories
    // until it is shown again.
    for (int h = 0; h < (settings.linked ? 1 : 2); ++h)
    {
        const auto mode = settings.shownMode (h);
        loudnessWanted = loudnessWanted || mode == VisualizerMode::loudness;
        analyse (halves[(size_t)h], mode, settings);
    }
    // Called once after both halves, so two loudness halves don't feed the same samples twice. It
    // has to run when no half shows loudness as well, because that is how it notes that the meter
    // was left.
    feedLoudness (ring, loudnessWanted);
}

// Brings one half's stored state up to date for its mode. Waveform and goniometer need nothing
// here, as they draw straight from the samples, and loudness is fed separately by feedLoudness.
void VisualizerRenderer::analyse (Half& half, VisualizerMode mode, const VisualizerSettings& settings)
{
    // True on the first frame after a mode change. What the half stored for its former mode is
    // then dropped; without that, left and right levels would fade out under the mid and side
    // traces.
    const bool fresh = half.analysed != mode;
    half.analysed = mode;
    const bool spectral = mode == VisualizerMode::spectrum || mode == VisualizerMode::spectrogram ||
                          mode == VisualizerMode::midSide || mode == VisualizerMode::polar;
    if (spectral)
    {
        const int length = settings.fftLength;
        const int n = juce::jmin (length, sampleCount);
        const float* l = samples[0].data() + (sampleCount - n);
        const float* r = samples[1].data() + (sampleCount - n);
        for (int c = 0; c < 2; ++c)
        {
            auto& analyser = half.analysers[c];
            auto& levels = half.levels[c];
            // Has to be compared before setLength, which makes the two equal. A new length changes
            // what frequency each bin stands for, so the old levels can't be carried over.
            const bool resized = analyser.getLength() != length;
            analyser.setLength (length);
            if (resized || fresh || (int)levels.size() != analyser.getBinCount())
                levels.assign ((size_t)analyser.getBinCount(), SpectrumAnalyser::floorDb);
            // The newest frame; the shown levels fall back slowly from their peaks.
            auto& frame = frameLevels;
            // The scratch frame is shared by both channels and both halves and only ever grows, so
            // it can be longer than the current bin count. The loops below therefore run over
            // levels.size().
            if ((int)frame.size() < analyser.getBinCount())
                frame.resize ((size_t)analyser.getBinCount());
            // The second gain's sign selects the sum or the difference: 0.5 and 0.5 give mid, 0.5
            // and -0.5 give side. With both channels at 0.8, mid is 0.8 and side is 0.
            if (mode == VisualizerMode::midSide)
                analyser.analyseSum (l, r, 0.5f, c == 0 ? 0.5f : -0.5f, n, frame.data());
            else
                analyser.analyse (c == 0 ? l : r, n, frame.data());
            // Rises show at once, falls take at most 3 dB a frame: a bin shown at -10 dB whose new
            // level is -40 dB goes to -13 dB.
            for (size_t k = 0; k < levels.size(); ++k)
                levels[k] = juce::jmax (frame[k], levels[k] - releaseDbPerFrame);
        }
        const auto& a = half.levels[0];
        const auto& b = half.levels[1];
        // The search starts at bin 1 to leave out the constant part of the signal in bin 0, and
        // this also guarantees the lower neighbour read below. On a tie the lower bin wins.
        size_t peak = 1;
        for (size_t k = 1; k < a.size(); ++k)
            if (juce::jmax (a[k], b[k]) > juce::jmax (a[peak], b[peak]))
                peak = k;
        // A parabola through the peak and its neighbours (in dB) places it between bins.
        double offset = 0.0;
        // The last bin has no upper neighbour and stays unshifted.
        if (peak + 1 < a.size())
        {
            const double y0 = juce::jmax (a[peak - 1], b[peak - 1]), y1 = juce::jmax (a[peak], b[peak]),
                         y2 = juce::jmax (a[peak + 1], b[peak + 1]);
            // Negative for a true peak; on a flat top it is zero, and the test avoids dividing by
            // it. Neighbours of -12 and -9 dB around -6 dB give a curvature of -9 and an offset of
            // 0.17 towards the louder side. At bin 85 with 48000 Hz and a length of 4096, that
            // reads 998 Hz instead of 996.
            const double curvature = y0 - 2.0 * y1 + y2;
            if (curvature < 0.0)
                offset = juce::jlimit (-0.5, 0.5, 0.5 * (y0 - y2) / curvature);
        }
        // Nothing above the plot's floor has no peak to name.
        const bool heard = a.size() > 1 && juce::jmax (a[peak], b[peak]) > bottomDb;
        // Zero stands for "no peak", and drawSpectrum then leaves the readout out.
        readouts.spectrumPeakHz.store (heard ? (float)(((double)peak + offset) * sampleRate / length) : 0.0f,
                                       std::memory_order_relaxed);

        if (mode == VisualizerMode::spectrogram)
        {
            auto& image = half.spectrogram;
            // Only a mode change empties the picture. A new FFT length keeps the old columns,
            // since rows stand for frequencies and not for bins.
            if (fresh)
                image.clear (image.getBounds());
            // Moves columns 1 to 399 one place to the left, which drops the oldest and frees the
            // last column for this frame.
            image.moveImageSection (0, 0, 1, 0, spectrogramColumns - 1, spectrogramRows);
            const float top = topFrequency (sampleRate);
            const double binHz = sampleRate / length;
            juce::Image::BitmapData pixels (image, spectrogramColumns - 1, 0, 1, spectrogramRows,
                                            juce::Image::BitmapData::writeOnly);
            for (int row = 0; row < spectrogramRows; ++row)
            {
                // Row 0 is the top frequency; rows are spaced logarithmically down to 20 Hz.
                const auto rowHz = [&] (double rr) {
                    return top *
                           std::pow (lowestHz / top, juce::jlimit (0.0, 1.0, rr / (spectrogramRows - 1)));
                };
                // Each row covers the bins from half a row above it to half a row below. At the
                // low end a row can be narrower than a bin: with bins of 11.72 Hz, a row from 98
                // to 103 Hz holds none, floor gives 8 and ceil gives 9. Limiting kLow to kHigh
                // then makes the row show bin 8 rather than stay empty. At least two bins are
                // needed for the limits to hold.
                const int kHigh =
                    juce::jlimit (1, (int)a.size() - 1, (int)std::floor (rowHz (row - 0.5) / binHz));
                const int kLow = juce::jlimit (1, kHigh, (int)std::ceil (rowHz (row + 0.5) / binHz));
                float level = SpectrumAnalyser::floorDb;
                // The loudest bin of either channel stands for the row, so a narrow tone isn't
                // averaged away where many bins share one.
                for (int k = kLow; k <= kHigh; ++k)
                    level = juce::jmax (level, a[(size_t)k], b[(size_t)k]);
                if (kLow > kHigh || kHigh < 1)
                    level = a[(size_t)kLow];
                // Stored as a grey level; drawing colours it by the theme.
                const auto v = (juce::uint8)juce::roundToInt (
                    255.0f * juce::jlimit (0.0f, 1.0f, 1.0f - level / bottomDb));
                // The full alpha marks the pixel as written, even at grey level 0.
                pixels.setPixelColour (0, row, juce::Colour (v, v, v, (juce::uint8)255));
            }
        }
    }
    else if (mode == VisualizerMode::correlation)
    {
        // historyWrite can stay where it is, because all entries are equal after this.
        if (fresh)
            std::fill (half.correlationHistory.begin(), half.correlationHistory.end(), 0.0f);
        const int n = juce::jmin (settings.bufferLength, sampleCount);
        const float c = stereo::correlation (samples[0].data() + (sampleCount - n),
                                             samples[1].data() + (sampleCount - n), n);
        half.correlationHistory[(size_t)half.historyWrite] = c;
        // After the step, historyWrite points at the oldest entry, which is where drawCorrelation
        // starts reading.
        half.historyWrite = (half.historyWrite + 1) % historyLength;
        readouts.correlation.store (c, std::memory_order_relaxed);
    }
}

// Feeds the loudness meter from the stream itself and not from the newest window, since
// overlapping windows would count samples twice. The meter runs only while a half shows it.
void VisualizerRenderer::feedLoudness (const VisualizerSampleRing& ring, bool shown)
{
    // On being shown again the meter starts afresh from the present end of the stream, so the
    // integrated value covers only the time since then and no backlog is read.
    if (shown && !loudnessShown)
    {
        loudness.reset();
        loudnessPosition = ring.getWrittenCount();
    }
    loudnessShown = shown;
    if (!shown)
        return;
    const int n = ring.readSince (loudnessPosition, loudnessScratch[0].data(), loudnessScratch[1].data(),
                                  (int)loudnessScratch[0].size());
    loudness.add (loudnessScratch[0].data(), loudnessScratch[1].data(), n);
    // The readouts are atomics so that other threads can read them. With relaxed order each value
    // is whole, but the three needn't come from the same frame.
    readouts.momentaryLufs.store ((float)loudness.momentary(), std::memory_order_relaxed);
    readouts.shortTermLufs.store ((float)loudness.shortTerm(), std::memory_order_relaxed);
    readouts.integratedLufs.store ((float)loudness.integrated(), std::memory_order_relaxed);
}

void VisualizerRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area,
                               const VisualizerSettings& settings, const VisualizerPalette& palette,
                               float scale)
{
    drawShapes (g, area, settings, palette, scale);
    drawText (g);
}

void VisualizerRenderer::drawShapes (juce::Graphics& g, juce::Rectangle<float> area,
                                     const VisualizerSettings& settings, const VisualizerPalette& palette,
                                     float scale)
{
    // Starts the frame's text list anew. textFont and, per half, textClip must be set before
    // drawHalf runs, because addText copies both into each entry.
    texts.clear();
    textFont = fontFor (palette, scale);
    const auto areas = halfAreas (area, settings.linked, 4.0f * scale);
    for (int h = 0; h < (settings.linked ? 1 : 2); ++h)
    {
        // Restores the clip after each half. Without it the second half's region would be
        // intersected with the first's and little or nothing of it would be drawn.
        juce::Graphics::ScopedSaveState saved (g);
        textClip = areas[(size_t)h].getSmallestIntegerContainer();
        g.reduceClipRegion (textClip);
        drawHalf (g, halves[(size_t)h], settings.shownMode (h), areas[(size_t)h], settings, palette, scale);
    }
}

void VisualizerRenderer::drawFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> plot, float topHz,
                                            const VisualizerPalette& palette, float scale)
{
    // Lines above the top frequency are left out: at a sample rate of 16000 the top is 8000 Hz and
    // the 10 kHz line goes.
    for (float hz : {50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f})
    {
        if (hz > topHz)
            continue;
        const float x = VisualizerRenderer::frequencyToX (hz, topHz, plot);
        g.setColour (gridColour (palette));
        g.drawVerticalLine (juce::roundToInt (x), plot.getY(), plot.getBottom());
        // In a narrow plot only the powers of ten are labelled, as the other labels would run into
        // each other; the lines are all drawn.
        const bool labelled =
            hz == 100.0f || hz == 1000.0f || hz == 10000.0f || plot.getWidth() > 300.0f * scale;
        if (labelled)
            addText (
                frequencyLabel (hz),
                juce::Rectangle<float> (x - 15.0f * scale, plot.getBottom(), 30.0f * scale, 10.0f * scale),
                juce::Justification::centred, palette.text);
    }
    for (float db : {-24.0f, -48.0f, -72.0f})
    {
        const float y = VisualizerRenderer::levelToY (db, plot);
        g.setColour (gridColour (palette));
        g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());
        addText (juce::String (juce::roundToInt (db)),
                 juce::Rectangle<float> (plot.getX() - 18.0f * scale, y - 5.0f * scale, 16.0f * scale,
                                         10.0f * scale),
                 juce::Justification::centredRight, palette.text);
    }
}

void VisualizerRenderer::addReadout (const juce::String& text, juce::Rectangle<float> area,
                                     const VisualizerPalette& palette, float scale)
{
    addText (text, area.reduced (4.0f * scale, 2.0f * scale).removeFromTop (10.0f * scale),
             juce::Justification::topRight, palette.text);
}

void VisualizerRenderer::addText (const juce::String& text, juce::Rectangle<float> area,
                                  juce::Justification justification, juce::Colour colour)
{
    texts.push_back ({text, area, justification, textFont, colour, textClip});
}

void VisualizerRenderer::drawTexts (juce::Graphics& g, const std::vector<VisualizerText>& textsToDraw)
{
    const auto& texts = textsToDraw;
    // The counter is advanced by the inner loop alone. That loop always takes at least one text,
    // since the clip it compares with comes from the same entry, so the outer loop ends.
    for (size_t i = 0; i < texts.size();)
    {
        // One saved state per run of texts that share a clip.
        juce::Graphics::ScopedSaveState saved (g);
        const auto clip = texts[i].clip;
        g.reduceClipRegion (clip);
        for (; i < texts.size() && texts[i].clip == clip; ++i)
        {
            const auto& t = texts[i];
            g.setFont (t.font);
            g.setColour (t.colour);
            // The final false makes text that is too wide get cut off rather than shortened with
            // an ellipsis.
            g.drawText (t.text, t.area, t.justification, false);
        }
    }
}

void VisualizerRenderer::drawHalf (juce::Graphics& g, Half& half, VisualizerMode mode,
                                   juce::Rectangle<float> area, const VisualizerSettings& settings,
                                   const VisualizerPalette& palette, float scale)
{
    g.setColour (palette.background);
    g.fillRect (area);
    // There is no default case: a mode added to the enum shows only the background until it gets a
    // case here, and one in analyse if it needs stored state.
    switch (mode)
    {
    case VisualizerMode::waveform:
        drawWaveform (g, area, settings, palette, scale);
        break;
    case VisualizerMode::spectrum:
        drawSpectrum (g, half, area, palette, scale, "L", "R");
        break;
    case VisualizerMode::spectrogram:
        drawSpectrogram (g, half, area, palette, scale);
        break;
    case VisualizerMode::goniometer:
        drawGoniometer (g, area, settings, palette, scale);
        break;
    case VisualizerMode::correlation:
        drawCorrelation (g, half, area, palette, scale);
        break;
    case VisualizerMode::midSide:
        drawSpectrum (g, half, area, palette, scale, "M", "S");
        break;
    case VisualizerMode::polar:
        drawPolar (g, half, area, palette, scale);
        break;
    case VisualizerMode::loudness:
        drawLoudness (g, area, palette, scale);
        break;
    }
}

void VisualizerRenderer::drawWaveform (juce::Graphics& g, juce::Rectangle<float> area,
                                       const VisualizerSettings& settings, const VisualizerPalette& palette,
                                       float scale)
{
    const auto plot = area.reduced (3.0f * scale);
    const float centre = plot.getCentreY(), halfHeight = plot.getHeight() * 0.5f;
    g.setColour (gridColour (palette));
    g.drawHorizontalLine (juce::roundToInt (centre), plot.getX(), plot.getRight());
    for (float level : {-0.5f, 0.5f})
        g.drawHorizontalLine (juce::roundToInt (centre - level * halfHeight), plot.getX(), plot.getRight());

    const int window = juce::jmin (settings.bufferLength, sampleCount);
    // A trace needs two samples. Until then only the grid is shown.
    if (window < 2)
        return;
    // The trigger is sought in the left channel and used for both, which keeps the channels
    // aligned in time. The start must leave a full window before sampleCount, because the loop
    // below reads up to sample window - 1 after it.
    const int start = settings.waveformSync ? waveformTriggerStart (samples[0].data(), sampleCount, window)
                                            : sampleCount - window;
    const int columns = juce::jmax (1, juce::roundToInt (plot.getWidth()));
    // Right is drawn first so that left lies on top.
    for (int c = 1; c >= 0; --c)
    {
        const float* s = samples[(size_t)c].data() + start;
        juce::Path path;
        // Each pixel column spans the range of its samples.
        for (int x = 0; x < columns; ++x)
        {
            // The 64-bit product can't overflow for long windows. Each column ends on the sample
            // the next one starts with, so no step between columns is lost: 1001 samples over 500
            // columns give column 3 the samples 6 to 8. With more columns than samples,
            // neighbouring columns repeat a sample.
            const int i0 = (int)((int64_t)x * (window - 1) / columns);
            const int i1 = juce::jmax (i0, (int)((int64_t)(x + 1) * (window - 1) / columns));
            float lo = s[i0], hi = s[i0];
            for (int i = i0 + 1; i <= i1; ++i)
            {
                lo = juce::jmin (lo, s[i]);
                hi = juce::jmax (hi, s[i]);
            }
            const float px = plot.getX() + (float)x;
            const float yHi = centre - juce::jlimit (-1.0f, 1.0f, hi) * halfHeight;
            const float yLo = centre - juce::jlimit (-1.0f, 1.0f, lo) * halfHeight;
            if (x == 0)
                path.startNewSubPath (px, yHi);
            else
                path.lineTo (px, yHi);
            // Screen y grows downwards, so yLo is the larger. A range within one pixel needs no
            // vertical stroke.
            if (yLo - yHi > 1.0f)
                path.lineTo (px, yLo);
        }
        strokeTrace (g, path, c == 0 ? palette.left : palette.right, palette, scale);
    }
}

void VisualizerRenderer::drawSpectrum (juce::Graphics& g, const Half& half, juce::Rectangle<float> area,
                                       const VisualizerPalette& palette, float scale, const char* firstName,
                                       const char* secondName)
{
    const auto plot = plotArea (area, scale);
    const float top = topFrequency (sampleRate);
    drawFrequencyGrid (g, plot, top, palette, scale);
    const int length = half.analysers[0].getLength();
    // Before the first spectral analysis there are no levels, and only the grid appears.
    if (length == 0 || half.levels[0].empty())
        return;
    const double binHz = sampleRate / length;
    for (int c = 1; c >= 0; --c)
    {
        const auto& levels = half.levels[(size_t)c];
        juce::Path line;
        bool started = false;
        int column = -1;
        float columnLevel = SpectrumAnalyser::floorDb, columnX = 0.0f;
        const auto flush = [&]
        {
            // Nothing is pending before the first bin in range.
            if (column < 0)
                return;
            const float y = levelToY (columnLevel, plot);
            if (!started)
                line.startNewSubPath (columnX, y);
            else
                line.lineTo (columnX, y);
            started = true;
        };
        for (size_t k = 1; k < levels.size(); ++k)
        {
            const float hz = (float)(k * binHz);
            if (hz < lowestHz)
                continue;
            if (hz > top)
                break;
            const float x = frequencyToX (hz, top, plot);
            // Where bins crowd a pixel, its highest level stands for all of them.
            if ((int)x != column)
            {
                flush();
                column = (int)x;
                columnLevel = levels[k];
                columnX = x;
            }
            else
                columnLevel = juce::jmax (columnLevel, levels[k]);
        }
        // The last column is still pending when the loop ends, and would be missing from the trace
        // without this.
        flush();
        if (!started)
            continue;
        const auto colour = c == 0 ? palette.left : palette.right;
        // The fill works on a copy, closed down to the plot's bottom edge, so that the line itself
        // stays open and gets no stroke along the bottom.
        juce::Path fill (line);
        fill.lineTo (line.getCurrentPosition().x, plot.getBottom());
        fill.lineTo (line.getBounds().getX(), plot.getBottom());
        fill.closeSubPath();
        g.setColour (colour.withAlpha ((juce::uint8)0x26));
        g.fillPath (fill);
        strokeTrace (g, line, colour, palette, scale);
    }
    const auto names = plot.reduced (3.0f * scale).removeFromTop (10.0f * scale);
    addText (firstName, names.withWidth (10.0f * scale), juce::Justification::centredLeft, palette.left);
    addText (secondName, names.withTrimmedLeft (10.0f * scale).withWidth (10.0f * scale),
             juce::Justification::centredLeft, palette.right);
    // The readout goes by the name passed in: only the left and right spectrum shows a peak, the
    // mid and side one doesn't. Renaming "L" in drawHalf would drop it.
    if (std::strcmp (firstName, "L") == 0)
    {
        const float hz = readouts.spectrumPeakHz.load (std::memory_order_relaxed);
        // Rounding before labelling matters just below 1000: 999.6 becomes 1000 and takes the "k"
        // form.
        if (hz > 0.0f)
            addReadout ("peak " + frequencyLabel (hz < 1000.0f ? (float)juce::roundToInt (hz) : hz) + " Hz",
                        plot, palette, scale);
    }
}

void VisualizerRenderer::drawSpectrogram (juce::Graphics& g, const Half& half, juce::Rectangle<float> area,
                                          const VisualizerPalette& palette, float scale)
{
    const auto plot = area.reduced (3.0f * scale).withTrimmedLeft (18.0f * scale);
    // Grey levels become the theme's colours: background, then left, then right for the loudest.
    juce::Image coloured (juce::Image::ARGB, spectrogramColumns, spectrogramRows, false);
    {
        // Both pixel accesses end with this block, before drawImage reads the coloured image. The
        // target needs no clearing, as each of its pixels is written.
        const juce::Image::BitmapData source (half.spectrogram, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData target (coloured, juce::Image::BitmapData::writeOnly);
        // Built once per draw, so that the 51200 pixels need a table lookup each instead of a
        // colour blend.
        juce::Colour ramp[256];
        for (int v = 0; v < 256; ++v)
        {
            // Levels under -72 dB stay near the ground; the loudest turn towards the text colour.
            const float t = juce::jlimit (0.0f, 1.0f, (v / 255.0f - 0.25f) / 0.75f);
            // The pieces meet without a jump: t = 0.5 is the pure left colour and 0.85 the pure
            // right one. At t = 1 the colour has gone 60 percent of the way to the text colour.
            ramp[v] = t < 0.5f    ? palette.background.interpolatedWith (palette.left, t / 0.5f)
                      : t < 0.85f ? palette.left.interpolatedWith (palette.right, (t - 0.5f) / 0.35f)
                                  : palette.right.interpolatedWith (palette.text, (t - 0.85f) / 0.15f * 0.6f);
        }
        for (int y = 0; y < spectrogramRows; ++y)
            for (int x = 0; x < spectrogramColumns; ++x)
            {
                const auto pixel = source.getPixelColour (x, y);
                target.setPixelColour (x, y,
                                       pixel.getAlpha() == 0 ? palette.background : ramp[pixel.getRed()]);
            }
    }
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (coloured, plot);
    const float top = topFrequency (sampleRate);
    for (float hz : {100.0f, 1000.0f, 10000.0f})
    {
        if (hz > top)
            continue;
        // Reuses the horizontal scale by passing a plot as wide as this one is high, starting at
        // 0. The result is the distance up from the bottom edge, in step with the logarithmic
        // rows.
        const float y =
            plot.getBottom() - (frequencyToX (hz, top, plot.withX (0).withWidth (plot.getHeight())));
        g.setColour (gridColour (palette));
        g.drawHorizontalLine (juce::roundToInt (y), plot.getX(), plot.getRight());
        addText (frequencyLabel (hz),
                 juce::Rectangle<float> (area.getX(), y - 5.0f * scale, 19.0f * scale, 10.0f * scale),
                 juce::Justification::centred, palette.text);
    }
}

void VisualizerRenderer::drawGoniometer (juce::Graphics& g, juce::Rectangle<float> area,
                                         const VisualizerSettings& settings, const VisualizerPalette& palette,
                                         float scale)
{
    const auto inner = area.reduced (4.0f * scale);
    const float radius = juce::jmin (inner.getWidth(), inner.getHeight()) * 0.5f;
    const auto centre = inner.getCentre();
    // Guides: the diamond of full scale, the mono axis and the side axis.
    juce::Path guides;
    guides.addLineSegment ({centre.x, centre.y - radius, centre.x, centre.y + radius}, 1.0f);
    guides.addLineSegment ({centre.x - radius, centre.y, centre.x + radius, centre.y}, 1.0f);
    guides.startNewSubPath (centre.x, centre.y - radius);
    guides.lineTo (centre.x + radius, centre.y);
    guides.lineTo (centre.x, centre.y + radius);
    guides.lineTo (centre.x - radius, centre.y);
    guides.closeSubPath();
    g.setColour (gridColour (palette));
    g.strokePath (guides, juce::PathStrokeType (1.0f));
    // The channel names wear the channel colours, as the spectrum's do: the theme's contrast rules
    // hold those against the analyser's ground.
    const float d = radius * 0.5f, box = 10.0f * scale;
    // The middle of the diamond's upper edges lies half a radius out and up from the centre; the
    // two channel names sit just outside these points.
    addText ("L", juce::Rectangle<float> (centre.x - d - box * 1.2f, centre.y - d - box * 1.2f, box, box),
             juce::Justification::centred, palette.left);
    addText ("R", juce::Rectangle<float> (centre.x + d + box * 0.2f, centre.y - d - box * 1.2f, box, box),
             juce::Justification::centred, palette.right);
    addText ("M", juce::Rectangle<float> (centre.x + 2.0f * scale, centre.y - radius, box, box),
             juce::Justification::centredLeft, palette.left);

    const int n = juce::jmin (settings.bufferLength, sampleCount);
    if (n < 2)
        return;
    const float* l = samples[0].data() + (sampleCount - n);
    const float* r = samples[1].data() + (sampleCount - n);
    // Full-scale mono reaches the top corner.
    const float unit = radius * 0.70710678f;
    juce::Path trace;
    for (int i = 0; i < n; ++i)
    {
        // Limited to full scale first, so a sample of 1.5 is drawn as 1.0.
        const auto p =
            stereo::goniometerPoint (juce::jlimit (-1.0f, 1.0f, l[i]), juce::jlimit (-1.0f, 1.0f, r[i]));
        const float x = centre.x + p.x * unit, y = centre.y - p.y * unit;
        if (i == 0)
            trace.startNewSubPath (x, y);
        else
            trace.lineTo (x, y);
    }
    g.setColour (palette.left.withAlpha (0.8f));
    g.strokePath (trace, juce::PathStrokeType (juce::jmax (1.0f, 0.8f * scale)));
}

void VisualizerRenderer::drawCorrelation (juce::Graphics& g, const Half& half, juce::Rectangle<float> area,
                                          const VisualizerPalette& palette, float scale)
{
    auto inner = area.reduced (6.0f * scale, 4.0f * scale);
    const float value = readouts.correlation.load (std::memory_order_relaxed);
    // Each remove call cuts its strip off the rectangle it is called on, so the order of these
    // lines sets the layout: value at the right, then a gap, then the bar with its end labels.
    auto barRow = inner.removeFromTop (14.0f * scale);
    auto valueBox = barRow.removeFromRight (34.0f * scale);
    barRow.removeFromRight (6.0f * scale);
    // Only the plus sign is added; a negative number brings its own minus.
    addText ((value >= 0.0f ? "+" : "") + juce::String (value, 2), valueBox,
             juce::Justification::centredRight, palette.text);
    auto bar = barRow.reduced (16.0f * scale, 3.0f * scale);
    addText ("-1", barRow.withWidth (14.0f * scale), juce::Justification::centredLeft, palette.text);
    addText ("+1", barRow.withLeft (bar.getRight() + 2.0f * scale).withWidth (14.0f * scale),
             juce::Justification::centredLeft, palette.text);
    g.setColour (gridColour (palette).withMultipliedAlpha (2.0f));
    g.fillRect (bar);
    const float mid = bar.getCentreX();
    // The bar grows from the middle: on a width of 200, a value of -0.5 ends 50 to the left of it.
    const float x = mid + value * bar.getWidth() * 0.5f;
    g.setColour (value >= 0.0f ? palette.left : palette.right);
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (mid, x), bar.getY(),
                                                            juce::jmax (mid, x), bar.getBottom()));
    g.setColour (palette.text);
    g.fillRect (juce::Rectangle<float> (x - scale, bar.getY() - 2.0f * scale, 2.0f * scale,
                                        bar.getHeight() + 4.0f * scale));

    // The history, newest at the right; +1 at the top.
    inner.removeFromTop (4.0f * scale);
    auto plot = inner.withTrimmedLeft (16.0f * scale).withTrimmedRight (16.0f * scale);
    g.setColour (gridColour (palette));
    g.drawHorizontalLine (juce::roundToInt (plot.getCentreY()), plot.getX(), plot.getRight());
    g.drawRect (plot, 1.0f);
    juce::Path trace;
    for (int i = 0; i < historyLength; ++i)
    {
        // Reads from the oldest entry round to the newest. Dividing by historyLength - 1 puts the
        // newest exactly on the right edge.
        const float c = half.correlationHistory[(size_t)((half.historyWrite + i) % historyLength)];
        const float px = plot.getX() + plot.getWidth() * i / (historyLength - 1);
        const float py = plot.getCentreY() - c * plot.getHeight() * 0.5f;
        if (i == 0)
            trace.startNewSubPath (px, py);
        else
            trace.lineTo (px, py);
    }
    strokeTrace (g, trace, palette.left, palette, scale);
}

// A half circle standing on the bottom edge: the angle gives a bin's pan, from far left through
// straight up to far right, and the distance from the centre its level.
void VisualizerRenderer::drawPolar (juce::Graphics& g, const Half& half, juce::Rectangle<float> area,
                                    const VisualizerPalette& palette, float scale)
{
    const auto inner = area.reduced (4.0f * scale);
    const float radius = juce::jmin (inner.getWidth() * 0.5f, inner.getHeight() - 2.0f * scale);
    const juce::Point<float> centre (inner.getCentreX(), inner.getBottom());
    g.setColour (gridColour (palette));
    for (float db : {0.0f, -24.0f, -48.0f, -72.0f})
    {
        // The same level-to-radius rule as for the dots below, so the arcs serve as their scale: 0
        // dB is the full radius and bottomDb the centre.
        const float r = radius * (1.0f - db / bottomDb);
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, -juce::MathConstants<float>::halfPi,
                           juce::MathConstants<float>::halfPi, true);
        g.strokePath (arc, juce::PathStrokeType (1.0f));
    }
    for (float pan : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    {
        const float a = pan * juce::MathConstants<float>::halfPi;
        g.drawLine (centre.x, centre.y, centre.x + radius * std::sin (a), centre.y - radius * std::cos (a),
                    1.0f);
    }
    const float box = 10.0f * scale;
    addText ("L", juce::Rectangle<float> (centre.x - radius - box * 0.2f, centre.y - box, box, box),
             juce::Justification::centredRight, palette.left);
    addText ("R", juce::Rectangle<float> (centre.x + radius + box * 0.2f, centre.y - box, box, box),
             juce::Justification::centredLeft, palette.right);

    const auto& a = half.levels[0];
    const auto& b = half.levels[1];
    const int length = half.analysers[0].getLength();
    if (length == 0 || a.empty())
        return;
    const double binHz = sampleRate / length;
    const float dot = juce::jmax (1.5f, 1.6f * scale);
    for (size_t k = 1; k < a.size(); ++k)
    {
        if (k * binHz < lowestHz)
            continue;
        const float level = juce::jmax (a[k], b[k]);
        // Also keeps the radius positive, as bottomDb itself would fall on the centre.
        if (level <= bottomDb)
            continue;
        // panPosition gets amplitudes, not decibels: -20 dB becomes 0.1.
        const float pan =
            stereo::panPosition (std::pow (10.0f, a[k] / 20.0f), std::pow (10.0f, b[k] / 20.0f));
        // The level isn't limited at the top, so a bin above 0 dB lands outside the outer arc.
        const float r = radius * (1.0f - level / bottomDb);
        const float angle = pan * juce::MathConstants<float>::halfPi;
        g.setColour (palette.left.interpolatedWith (palette.right, (pan + 1.0f) * 0.5f));
        g.fillRect (juce::Rectangle<float> (dot, dot).withCentre (
            {centre.x + r * std::sin (angle), centre.y - r * std::cos (angle)}));
    }
}

void VisualizerRenderer::drawLoudness (juce::Graphics& g, juce::Rectangle<float> area,
                                       const VisualizerPalette& palette, float scale)
{
    auto inner = area.reduced (6.0f * scale, 4.0f * scale);
    const struct
    {
        const char* name;
        float value;
        juce::Colour colour;
    } rows[] = {{"Momentary", readouts.momentaryLufs.load (std::memory_order_relaxed), palette.left},
                {"Short-term", readouts.shortTermLufs.load (std::memory_order_relaxed), palette.left},
                {"Integrated", readouts.integratedLufs.load (std::memory_order_relaxed), palette.right}};
    // Taken off before the height is divided by three, so the rows share only what the scale
    // leaves.
    auto scaleRow = inner.removeFromBottom (10.0f * scale);
    const float rowHeight = inner.getHeight() / 3.0f;
    const float nameWidth = 58.0f * scale, valueWidth = 62.0f * scale;
    juce::Rectangle<float> barSpan;
    for (const auto& row : rows)
    {
        auto line = inner.removeFromTop (rowHeight);
        addText (row.name, line.removeFromLeft (nameWidth), juce::Justification::centredLeft, palette.text);
        addText (lufsText (row.value) + " LUFS", line.removeFromRight (valueWidth),
                 juce::Justification::centredRight, palette.text);
        auto bar = line.reduced (2.0f * scale, juce::jmax (1.0f, (rowHeight - 8.0f * scale) * 0.5f));
        // The bars differ only in height position, so the last one serves as the horizontal span
        // for the scale.
        barSpan = bar;
        g.setColour (gridColour (palette).withMultipliedAlpha (2.0f));
        g.fillRect (bar);
        if (std::isfinite (row.value))
        {
            // Maps -60 to 0 LUFS onto the bar: -23 gives 37 / 60, or about 0.62 of its width.
            const float t = juce::jlimit (0.0f, 1.0f, (row.value - loudnessLowest) / -loudnessLowest);
            g.setColour (row.colour);
            g.fillRect (bar.withWidth (bar.getWidth() * t));
        }
    }
    // The scale under the bars, with the target level marked.
    for (float lufs : {-60.0f, -46.0f, -23.0f, -14.0f, 0.0f})
    {
        const float x = barSpan.getX() + barSpan.getWidth() * (lufs - loudnessLowest) / -loudnessLowest;
        // An exact comparison works because the list holds the same literal as loudnessTarget. If
        // the target changes, the list has to change with it, or no line is marked.
        g.setColour (lufs == loudnessTarget ? palette.text : gridColour (palette).withMultipliedAlpha (3.0f));
        g.drawVerticalLine (juce::roundToInt (x), area.getY() + 4.0f * scale, scaleRow.getY());
        addText (
            juce::String (juce::roundToInt (lufs)),
            juce::Rectangle<float> (x - 12.0f * scale, scaleRow.getY(), 24.0f * scale, scaleRow.getHeight()),
            juce::Justification::centred, palette.text);
    }
}
} // namespace qs::gui
