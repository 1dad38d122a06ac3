/*
 * Turns the view settings into JSON text and back, and works out how many samples the shown modes
 * need. Reading starts from the defaults and overwrites a field only when its value has a usable
 * type, so damaged text still gives a valid view. Lengths are snapped to the allowed lists on the
 * way in.
 */
#include "gui/visualiser/VisualizerSettings.h"

#include "core/BoundedRead.h"

#include <cstdlib>

namespace qs::gui
{
namespace
{
// Indexed by the enum's value, so the order must match VisualizerMode. The names are also what
// toText stores: after a rename, older texts fall back to the default mode.
const char* const modeNames[numVisualizerModes] = {"waveform",    "spectrum", "spectrogram", "goniometer",
                                                   "correlation", "mid/side", "polar",       "loudness"};

// The strict comparison keeps the earlier entry on a tie, which is the shorter one as the lists
// ascend: 768 gives 512, not 1024.
template <size_t N> int nearestOf (const std::array<int, N>& lengths, int length)
{
    int best = lengths[0];
    for (int candidate : lengths)
        if (std::abs (candidate - length) < std::abs (best - length))
            best = candidate;
    return best;
}

// Leaves mode untouched when the value is missing, not a string or an unknown name.
bool readMode (const juce::var& value, VisualizerMode& mode)
{
    const int index = value.isString() ? visualizerModeFromName (value.toString()) : -1;
    if (index < 0)
        return false;
    mode = (VisualizerMode)index;
    return true;
}
} // namespace

juce::String visualizerModeName (int modeIndex)
{
    return juce::isPositiveAndBelow (modeIndex, numVisualizerModes) ? juce::String (modeNames[modeIndex])
                                                                    : juce::String();
}

int visualizerModeFromName (const juce::String& name)
{
    const auto wanted = name.trim();
    for (int i = 0; i < numVisualizerModes; ++i)
        if (wanted.equalsIgnoreCase (modeNames[i]))
            return i;
    return -1;
}

int VisualizerSettings::samplesNeeded (VisualizerMode mode) const
{
    // The modes that only break below keep this FFT length.
    int n = fftLength;
    switch (mode)
    {
    case VisualizerMode::waveform:
        n = waveformSync ? 3 * bufferLength : bufferLength;
        break;
    case VisualizerMode::goniometer:
    case VisualizerMode::correlation:
    case VisualizerMode::loudness:
        n = bufferLength;
        break;
    case VisualizerMode::spectrum:
    case VisualizerMode::spectrogram:
    case VisualizerMode::midSide:
    case VisualizerMode::polar:
        break;
    }
    // The cap matters for a synced waveform: 3 * 2048 gives 6144, but 3 * 8192 is cut from 24576
    // to 16384.
    return juce::jmin (n, maxSamples);
}

int VisualizerSettings::samplesNeeded() const
{
    const int left = samplesNeeded (modes[0]);
    // The larger need, not the sum, since both halves draw on the same newest samples.
    return linked ? left : juce::jmax (left, samplesNeeded (modes[1]));
}

int VisualizerSettings::nearestBufferLength (int length)
{
    return nearestOf (bufferLengths, length);
}

int VisualizerSettings::nearestFftLength (int length)
{
    return nearestOf (fftLengths, length);
}

juce::String VisualizerSettings::toText() const
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("left", visualizerModeName ((int)modes[0]));
    object->setProperty ("right", visualizerModeName ((int)modes[1]));
    object->setProperty ("linked", linked);
    object->setProperty ("bufferLength", bufferLength);
    object->setProperty ("fftLength", fftLength);
    object->setProperty ("waveformSync", waveformSync);
    // The var takes over the reference-counted object, so nothing is deleted by hand.
    return juce::JSON::toString (juce::var (object), true);
}

VisualizerSettings VisualizerSettings::fromText (const juce::String& text)
{
    VisualizerSettings settings;
    juce::var parsed;
    // The object belongs to parsed, which has to stay alive while the fields are read.
    auto* object = qs::core::parseJsonText (text, parsed).wasOk() ? parsed.getDynamicObject() : nullptr;
    if (object == nullptr)
        return settings;
    readMode (object->getProperty ("left"), settings.modes[0]);
    readMode (object->getProperty ("right"), settings.modes[1]);
    const auto flag = [object] (const char* name, bool& field)
    {
        const auto value = object->getProperty (name);
        // Only real booleans count; a 1 or "true" keeps the default.
        if (value.isBool())
            field = (bool)value;
    };
    flag ("linked", settings.linked);
    flag ("waveformSync", settings.waveformSync);
    const auto length = [object] (const char* name, int& field, int (*nearest) (int))
    {
        const auto value = object->getProperty (name);
        if (value.isInt() || value.isInt64() || value.isDouble())
        {
            const double number = (double)value;
            // Capped before the cast because converting a double beyond the int range is
            // undefined; 1.0e6 still snaps to the longest length. Zero, negative and non-finite
            // numbers keep the default.
            if (std::isfinite (number) && number > 0.0)
                field = nearest ((int)juce::jmin (number, 1.0e6));
        }
    };
    length ("bufferLength", settings.bufferLength, &nearestBufferLength);
    length ("fftLength", settings.fftLength, &nearestFftLength);
    return settings;
}
} // namespace qs::gui
