/*
 * Runs one JUCE reverb per voice, fully wet, and does the dry/wet mix itself. In each block
 * beforeVoices passes the parameters to the active voice, renderVoice lets other voices ring out
 * on silence, and processActive feeds the input to the active one. The wet signal is split there
 * between the output and the tail buffers of SpilloverEffect, following the ramp and the shared
 * state.
 */
#include "dsp/modulation_space/Reverb.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// A set modulation offset counts as moving even when neither ramp has samples left, so the mix is
// then read sample by sample.
bool isMoving (const qs::core::SmoothedParameterValue& r) noexcept
{
    return r.baseRemaining > 0 || r.offsetRemaining > 0 || !(r.offsetTarget == 0.0f);
}
} // namespace

Reverb::Reverb()
{
    addContinuous ("RoomSize", roomSize);
    addContinuous ("Damping", damping);
    addContinuous ("Mix", mix);
    addContinuous ("Width", width);
    addEnabledSwitch();
    addSwitch ("Spillover", spillover);
    addContinuous ("HPFFreq", hpfFreq);
    addContinuous ("LPFFreq", lpfFreq);
    addContinuous ("FilterQ", filterQ);

    // No engine exists yet, so this only fills the settings of the active voice, which
    // prepareEffect hands to the engine it makes.
    updateReverbParameters();
}

Reverb::~Reverb() = default;

void Reverb::Voice::setSettings (const juce::Reverb::Parameters& newSettings) noexcept
{
    settings = newSettings;
    if (engine != nullptr)
        engine->setParameters (newSettings);
}

// The order fixes the indices of the stored values: resumeVoice reads 0, 1 and 3, and
// resumeToneFilters reads 4, 5 and 6. A new entry must not shift them.
SpilloverEffect::StoredReaders Reverb::storedReaders() noexcept
{
    return {&roomSize, &damping, &mix, &width, &hpfFreq, &lpfFreq, &filterQ};
}

juce::Reverb::Parameters Reverb::engineSettings (float room, float damp, float stereoWidth) noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = room;
    p.damping = damp;
    // The engine gives out the wet signal alone, because processActive adds the dry part from its
    // own copy.
    p.wetLevel = 1.0f;
    p.dryLevel = 0.0f;
    p.width = stereoWidth;
    p.freezeMode = 0.0f;
    return p;
}

// Only the active voice is changed, so voices that ring on keep the room they were played in.
void Reverb::updateReverbParameters() noexcept
{
    engineParameters =
        engineSettings (roomSize.applyModulation (roomSize.target), damping.applyModulation (damping.target),
                        width.applyModulation (width.target));
    voices[(size_t)activeVoice].setSettings (engineParameters);
}

void Reverb::stateAttached()
{
    updateReverbParameters();
    updateFilters();
}

void Reverb::prepareEffect (double rate, int maximumBlockSize)
{
    // Comes first because it makes voice 0 active, the voice that the two updates at the end then
    // set.
    prepareSpillover (maximumBlockSize);
    for (auto& v : voices)
    {
        if (v.engine == nullptr)
        {
            v.engine = std::make_unique<juce::Reverb>();
            v.engine->setParameters (v.settings);
        }
        v.engine->setSampleRate (rate);
        v.filters.prepare (rate, maximumBlockSize, 2);
    }
    dryLeft.assign ((size_t)maximumBlockSize, 0.0f);
    dryRight.assign ((size_t)maximumBlockSize, 0.0f);
    updateReverbParameters();
    updateFilters();
}

void Reverb::beforeVoices() noexcept
{
    // A voice being cleared keeps the settings of the sound it belonged to.
    if (state == clearing)
        return;
    updateFilters();
    updateReverbParameters();
}

void Reverb::resumeVoice (int voice) noexcept
{
    auto& v = voices[(size_t)voice];
    const auto& stored = status[(size_t)voice].stored;
    // Index 2, the mix, is left out: it is no engine setting, since the engine runs fully wet.
    v.setSettings (engineSettings (stored[0], stored[1], stored[3]));
    resumeToneFilters (voice);
}

void Reverb::clearVoice (int voice) noexcept
{
    auto& v = voices[(size_t)voice];
    if (v.engine != nullptr)
        v.engine->reset();
    v.filters.reset();
}

// The filters run after the engine, so they shape its output and not what feeds its delay lines.
void Reverb::runVoice (Voice& voice, float* left, float* right, int n) noexcept
{
    if (voice.engine == nullptr)
        return; // not prepared
    if (right != nullptr)
    {
        voice.engine->processStereo (left, right, n);
        voice.filters.right.processMono (right, n);
    }
    else
    {
        voice.engine->processMono (left, n);
    }
    voice.filters.left.processMono (left, n);
}

// Feeds silence to the voice, so that what comes out is its tail alone, left in the render
// buffers.
float Reverb::renderVoice (int voice, int tailChannels, int n) noexcept
{
    auto& v = voices[(size_t)voice];
    float* l = renderLeft.data();
    float* r = renderRight.data();
    std::fill (l, l + n, 0.0f);
    if (tailChannels == 2)
        std::fill (r, r + n, 0.0f);
    runVoice (v, l, tailChannels == 2 ? r : nullptr, n);

    // Measured before the gain, so a voice with a low mix is judged silent by its own level and
    // not by how loudly it was mixed.
    float peak = blockPeak (l, tailChannels == 2 ? r : nullptr, n);
    const float gain = status[(size_t)voice].lastWetGain;
    juce::FloatVectorOperations::multiply (l, gain, n);
    if (tailChannels == 2)
        juce::FloatVectorOperations::multiply (r, gain, n);
    return peak;
}

void Reverb::processActive (float* left, float* right, int n, const float* ramp) noexcept
{
    const bool beganClearing = state == clearing;
    // The engine works in place, so the input has to be saved before runVoice overwrites it.
    std::copy (left, left + n, dryLeft.begin());
    if (right != nullptr)
        std::copy (right, right + n, dryRight.begin());

    runVoice (voices[(size_t)activeVoice], left, right, n);

    // left and right now hold the wet signal.
    const bool moving = isMoving (mix);
    // A mix at rest gives one value for the whole block; a moving one is read inside the loops
    // instead.
    float m = moving ? 0.0f : mix.skip (n);
    // The squares of the two gains add up to 1: a mix of 0.25 gives 0.5 wet and about 0.866 dry.
    float wet = std::sqrt (m), dry = std::sqrt (1.0f - m);
    const float lastWet = status[(size_t)activeVoice].lastWetGain;

    if (ramp != nullptr)
    {
        useTails (n);
        const bool spill = spillover.load (std::memory_order_relaxed);
        for (int k = 0; k < n; ++k)
        {
            if (moving)
            {
                m = mix.getNextValue();
                wet = std::sqrt (m);
                dry = std::sqrt (1.0f - m);
            }
            float tail = 0.0f, main = 0.0f;
            if (state == clearing)
            {
                tail = clearingGain;
                // Falls from 1 to 0 in 256 samples and may carry on into the next block.
                clearingGain = std::max (0.0f, clearingGain - 1.0f / 256.0f);
            }
            else
            {
                // With spillover on, a steady voice at a ramp of 0.25 sends 0.75 of its wet signal
                // to the tails and 0.25 to the output. The dry part is not scaled by the ramp
                // here.
                const auto shares = rampShares (ramp[k], spill);
                tail = shares.tail;
                main = shares.main;
            }
            // A voice being cleared still carries its former sound, so it fades from the gain that
            // sound last had and not from the present mix.
            const float tailGain = (beganClearing ? lastWet : wet) * tail;
            // Has to read left before the next line replaces the wet signal with the mix.
            tailLeft[(size_t)k] += tailGain * left[k];
            left[k] = dry * dryLeft[(size_t)k] + main * wet * left[k];
            if (right != nullptr)
            {
                tailRight[(size_t)k] += tailGain * right[k];
                right[k] = dry * dryRight[(size_t)k] + main * wet * right[k];
            }
        }
    }
    else
    {
        // Without a ramp the voice has the output to itself, and any fade-in or resumption counts
        // as finished.
        state = steady;
        clearingGain = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            if (moving)
            {
                m = mix.getNextValue();
                wet = std::sqrt (m);
                dry = std::sqrt (1.0f - m);
            }
            left[k] = dry * dryLeft[(size_t)k] + wet * left[k];
            if (right != nullptr)
                right[k] = dry * dryRight[(size_t)k] + wet * right[k];
        }
    }

    // renderVoice scales the tail with this gain once the voice rings on. A block that began in
    // clearing leaves it alone, since its wet value belongs to the new sound.
    if (!beganClearing && n > 0)
        status[(size_t)activeVoice].lastWetGain = wet;
    endOfBlock (ramp, n);
}
} // namespace qs::dsp
