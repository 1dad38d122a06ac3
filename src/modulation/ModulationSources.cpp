/*
 * Computes the modulation sources of a parameter for one tick: LFO, step sequencer, envelope
 * follower, key envelope and note input. Each source keeps its running state in ParameterState and
 * takes its shape from that state's settings, while tempo, rates and the current samples are
 * engine members. LFO and sequencer either follow the song position in TickContext or advance
 * their own phase by rate / controlRate. The raw LFO value is smoothed by a separate call, whereas
 * the sequencer smooths its own result. Follower coefficients and key have to be current before
 * shareFollower runs, because it finds parameters with equal settings by that key and lets them
 * reuse one computed level.
 */
#include "modulation/ModulationEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::modulation
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

struct GradientTable
{
    float values[512];
};

// Fills the table from a 48-bit linear congruential generator with a fixed start, so the noise is
// the same in every run.
constexpr GradientTable makeGradientTable()
{
    GradientTable table{};
    std::uint64_t state = 0x9e3779b9u;
    for (auto& value : table.values)
    {
        state = (state * 0x5DEECE66Dull + 11u) & ((1ull << 48) - 1u);
        double u = (double)(std::uint32_t) (state >> 16) / 4294967296.0;
        // The cap keeps the float result below 1: a u closer to 1 could round up to exactly 1.0f.
        if (u > 0.9999999)
            u = 0.9999999;
        value = (float)(2.0 * u - 1.0);
    }
    return table;
}

// Built at compile time, so the audio thread never waits for a first-use guard.
constexpr GradientTable gradientTable = makeGradientTable();

double fraction (double x) noexcept
{
    return x - std::floor (x);
}

// Quintic ease from 0 to 1 whose slope is zero at both ends, so segments joined with it show no
// kink.
float fade (float t) noexcept
{
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

// 0 <= u < 1 from a cycle index, the parameter's seed and a salt.
float randomHash (std::int64_t cycle, std::uint32_t seed, std::uint64_t salt) noexcept
{
    std::uint64_t z = (std::uint64_t)cycle * 0x9e3779b97f4a7c15ull +
                      (std::uint64_t)seed * 0xd6e8feb86659fd93ull + salt * 0xa24baed4963ee407ull;
    // The shifts and multiplications spread every input bit, so neighbouring cycles give unrelated
    // values.
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    // Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215 /
    // 16777216, so 1 is not reached.
    return (float)(z >> 40) / 16777216.0f;
}

float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

// The smoothing shared by LFO and steps: h control ticks per time constant, cached coefficient.
float onePole (float value, float h, float& previous, float& cachedH, float& coefficient) noexcept
{
    // At one tick or less the value passes unsmoothed. For h = 10 the coefficient is exp(-0.1) =
    // 0.905, so each tick covers about 9.5 % of the remaining distance.
    if (h > 1.0f)
    {
        if (h != cachedH)
        {
            cachedH = h;
            coefficient = std::exp (-1.0f / h);
        }
        value = (1.0f - coefficient) * value + coefficient * previous;
    }
    // Stored in the bypass case too, so smoothing that is switched on later starts from the latest
    // value instead of an old one.
    previous = value;
    return value;
}

// FNV-1a over the raw bytes. The caller passes the running hash, so several fields can be chained,
// and their order matters.
void hashBytes (std::uint64_t& hash, const void* data, size_t size) noexcept
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
}
} // namespace

//==============================================================================
void ModulationEngine::FilterBlock::setup (double rate, float newCutoff) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // The upper limit stays below half the sample rate, where tan() would run to infinity; at
    // 44100 Hz it is 21609 Hz. A NaN passes through clamp, hence the test that follows. The filter
    // memory s1 and s2 is left alone, so the cutoff can change while the filter runs.
    cutoff = std::clamp (newCutoff, 20.0f, (float)(0.49 * sampleRate));
    if (!std::isfinite (cutoff))
        cutoff = 20.0f;
    g = (float)std::tan (pi * cutoff / sampleRate);
    h = 1.0f / (1.0f + g * k + g * g);
}

// Runs one sample through a two-integrator state variable filter. Both outputs come from the same
// step, so lowPass merely selects the result. bp and lp must be formed from the old s1 and s2
// before those are overwritten.
float ModulationEngine::FilterBlock::process (float x, bool lowPass) noexcept
{
    const float hp = (x - (g + k) * s1 - s2) * h;
    const float bp = s1 + g * hp;
    s1 = bp + g * hp;
    const float lp = s2 + g * bp;
    s2 = lp + g * bp;
    return lowPass ? lp : hp;
}

//==============================================================================
float ModulationEngine::getLfoRate (const ParameterState& state) const noexcept
{
    // The result is in cycles per second. Synced at 120 BPM with one cycle per beat and a ratio of
    // 1, it is 1 * 1 * 2 = 2 Hz. Without a usable tempo the free rate applies even when sync is
    // on.
    const auto& s = state.settings;
    float rate;
    if (s.tempoSync && tempo > 0.0)
        rate =
            ratioValue (tickRatioIndex) * noteValueCyclesPerBeat (s.noteValueIndex) * (float)(tempo / 60.0);
    else
        rate = tickRate * s.rate *
               (state.rateScale != nullptr ? state.rateScale->load (std::memory_order_relaxed) : 1.0f);
    // A non-finite rate becomes 0, which stops a free-running phase instead of corrupting it.
    return finiteOrZero (rate);
}

// The step counterpart of getLfoRate: here one cycle is one step, not the whole pattern.
float ModulationEngine::getStepRate (const ParameterState& state) const noexcept
{
    const auto& s = state.settings;
    float rate;
    if (s.stepTempoSync && tempo > 0.0)
        rate = ratioValue (tickRatioIndex) * noteValueCyclesPerBeat (s.stepNoteValueIndex) *
               (float)(tempo / 60.0);
    else
        rate = tickRate * s.stepRate *
               (state.rateScale != nullptr ? state.rateScale->load (std::memory_order_relaxed) : 1.0f);
    return finiteOrZero (rate);
}

float ModulationEngine::evaluateLfo (ParameterState& state, float rate, const TickContext& tick) noexcept
{
    auto& lfo = state.lfo;
    // The stamp makes a second call for the same sample return the stored value, so a shared LFO
    // does not advance twice.
    if (lfo.stamp == sampleStamp)
        return lfo.lastValue; // a link leader already computed this tick

    const auto& s = state.settings;
    const bool synced = s.tempoSync && tick.synced;
    // Turns the rate back into cycles per beat: 2 Hz at 120 BPM is one cycle per beat, so beat
    // 3.25 is cycle 3.25. The value is used only when synced.
    const double cyclesFromBeats = tick.beats * rate * 60.0 / tempo;
    float value = 0.0f;

    // These shapes depend on the phase alone. Waveforms 5 to 8 also need to know which cycle they
    // are in and take the other branch.
    if (s.waveform < 5 || s.waveform > 8)
    {
        if (synced)
            lfo.phase = (float)fraction (cyclesFromBeats);
        else if (controlRate > 0.0f)
            lfo.phase = (float)fraction ((double)lfo.phase + rate / controlRate);
        // Written as a negated test so that NaN fails it as well. It also catches a fraction just
        // under 1 that rounds to 1.0f.
        if (!(lfo.phase >= 0.0f && lfo.phase < 1.0f))
            lfo.phase = 0.0f;

        // The angle runs from -pi to pi, so the cycle starts at its middle zero crossing. At phase
        // 0.25 it is -pi/2: the sine gives -1, and w becomes 1.5 pi, which makes waveform 2 give
        // -0.5 and waveform 3 give 0.5.
        const double angle = fraction ((double)lfo.phase + (double)finiteOrZero (s.phase)) * twoPi - pi;
        double w = std::fmod (angle, twoPi);
        if (w < 0.0)
            w += twoPi;
        switch (s.waveform)
        {
        case 1:
            // asin stays within pi/2 either way, and the factor 2/pi stretches that to the range
            // -1 to 1.
            value = (float)(std::asin (std::sin (angle)) * 0.63661975);
            break;
        case 2:
            value = (float)(1.0 - w / pi);
            break;
        case 3:
            value = (float)(w / pi - 1.0);
            break;
        case 4:
            value = std::sin (angle) >= 0.0 ? 1.0f : -1.0f;
            break;
        default:
            value = (float)std::sin (angle);
            break;
        }
    }
    else
    {
        // advanceLfoCycle
        double position;
        if (synced && rate > 0.0f)
        {
            // Within this limit the cast to 64 bits is defined and a double still holds every
            // whole number exactly.
            const double limited = std::clamp (cyclesFromBeats, -9.0e15, 9.0e15);
            const double whole = std::floor (limited);
            lfo.cycle = (std::int64_t)whole;
            lfo.phase = (float)(limited - whole);
            position = limited;
        }
        else
        {
            if (controlRate > 0.0f && rate > 0.0f)
            {
                // The whole part goes to the cycle counter and the rest stays as phase: 0.9 plus
                // 0.25 gives one more cycle and phase 0.15.
                const double advanced = (double)lfo.phase + rate / controlRate;
                const double whole = std::floor (advanced);
                lfo.phase = (float)(advanced - whole);
                // Wraps instead of overflowing when a stored rate is absurd.
                lfo.cycle = (std::int64_t) ((std::uint64_t)lfo.cycle +
                                            (std::uint64_t) (std::int64_t)std::min (whole, 9.0e15));
            }
            position = (double)lfo.cycle + lfo.phase;
        }
        // The started flag makes the first call count as a new cycle even if the stored cycle
        // numbers happen to match.
        const bool newCycle = !lfo.started || lfo.cycle != lfo.lastCycle;
        lfo.started = true;
        lfo.lastCycle = lfo.cycle;

        switch (s.waveform)
        {
        case 5:
            // The value is drawn from the cycle number rather than a running generator, so
            // returning to the same song position gives the same value.
            if (newCycle)
                lfo.held = 2.0f * randomHash (lfo.cycle, state.seed, 0) - 1.0f;
            value = lfo.held;
            break;
        case 6:
        {
            const float a = 2.0f * randomHash (lfo.cycle, state.seed, 0) - 1.0f;
            // The target of this cycle is the starting value of the next one, which keeps the
            // curve continuous across the boundary.
            const float b = 2.0f * randomHash (lfo.cycle + 1, state.seed, 0) - 1.0f;
            value = a + (b - a) * fade (lfo.phase);
            break;
        }
        case 7:
            if (newCycle)
            {
                float x;
                // The logistic map needs the preceding cycle's value. After a jump in the song
                // there is none, so the sequence starts again from a hash; salt 1 keeps it
                // distinct from the draws of waveforms 5 and 6.
                if (lfo.cycle == lfo.chaosCycle + 1)
                {
                    x = std::clamp (lfo.chaos, 0.001f, 0.999f);
                    // chaosAmount from 0 to 1 moves the factor from 3.57 to 4. With 0.5 and amount
                    // 1 the result is 1, which would map to 0 and stay there; the clamp to 0.999
                    // prevents that.
                    x = x * (3.57f + 0.43f * finiteOrZero (s.chaosAmount)) * (1.0f - x);
                }
                else
                {
                    x = randomHash (lfo.cycle, state.seed, 1);
                }
                lfo.chaos = std::isfinite (x) ? std::clamp (x, 0.001f, 0.999f) : 0.5f;
                lfo.chaosCycle = lfo.cycle;
            }
            value = 2.0f * lfo.chaos - 1.0f;
            break;
        default:
            value = perlinNoise (s, position);
            break;
        }
    }

    lfo.lastValue = value;
    lfo.stamp = sampleStamp;
    return value;
}

// Sums octaves of gradient noise, each at twice the frequency and half the amplitude of the one
// before, and divides by the total amplitude so the level does not grow with their number.
float ModulationEngine::perlinNoise (const ModulationSettings& s, double position) const noexcept
{
    if (!std::isfinite (position))
        return 0.0f;
    const float detail = std::isfinite (s.perlinOctaves) ? std::clamp (s.perlinOctaves, -1.0f, 1.0f) : 0.5f;
    // Detail 1 gives 6 octaves and 0.5 gives 4. From -0.5 down the count is zero or less, the loop
    // is skipped and the result is 0.
    const int octaves = std::min (6, 2 + (int)(4.0f * detail));

    // The stored offset may be any number: reduce it in 64 bits, never negative.
    const double scaledOffset = std::isfinite (s.perlinOffset) ? (double)s.perlinOffset * 71.0 : 0.0;
    const auto offset64 = (std::int64_t)std::clamp (std::trunc (scaledOffset), -9.0e15, 9.0e15);
    // The double modulo brings negative offsets into 0 to 511: a stored -1 becomes -71 and then
    // 441.
    const auto offset = (int)(((offset64 % 512) + 512) % 512);

    // Reducing the position keeps its fraction precise late in a song. The table repeats after 512
    // entries and every octave frequency is a whole number, so the wrap leaves no seam.
    const double m = position - std::floor (position / 512.0) * 512.0;
    double sum = 0.0;
    double weight = 0.0;
    double amplitude = 1.0;
    double frequency = 1.0;
    for (int o = 0; o < octaves; ++o)
    {
        const double x = frequency * m;
        const double fl = std::floor (x);
        const auto i = (std::int64_t)fl;
        const float u = (float)(x - fl);
        const float g0 = gradientTable.values[(size_t)((((i + offset) % 512) + 512) % 512)];
        const float g1 = gradientTable.values[(size_t)((((i + offset + 1) % 512) + 512) % 512)];
        // Blends the ramps of the two neighbouring gradients. At u = 0 and u = 1 the result is 0,
        // so the noise crosses zero at each whole position.
        const float noise = u * g0 + fade (u) * ((u - 1.0f) * g1 - u * g0);
        sum += noise * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    return weight > 0.0 ? (float)(sum / weight) : 0.0f;
}

// Scales smoothing with the length of an LFO cycle, so the shape is rounded equally at any rate.
// With 1000 ticks per second, 2 Hz and m = 0.1, a cycle has 500 ticks and h is 50.
float ModulationEngine::smoothLfo (ParameterState& state, float value) noexcept
{
    const auto& s = state.settings;
    const float m = tickSmoothing * s.smoothing;
    const float rate = m > 0.0001f ? getLfoRate (state) : 0.0f;
    float h = 0.0f;
    if (rate > 0.0f && sampleRate > 0.0)
        h = controlRate / rate * m;
    auto& lfo = state.lfo;
    return onePole (value, h, lfo.previous, lfo.cachedH, lfo.coefficient);
}

//==============================================================================
void ModulationEngine::updateFollowerFilters (ParameterState& state) noexcept
{
    auto& f = state.follower;
    const auto& s = state.settings;
    f.highPass.setup (f.highPass.sampleRate, s.envHpFreq);
    f.lowPass.setup (f.lowPass.sampleRate, s.envLpFreq);
}

// Has to run after a change to the follower settings or sample rate, since the sharing below
// relies on the coefficients, flags and key derived here.
void ModulationEngine::updateFollowerCoefficients (ParameterState& state) noexcept
{
    auto& f = state.follower;
    const auto& s = state.settings;
    if (sampleRate > 0.0)
    {
        const auto coefficient = [this] (float ms)
        {
            // Time constant in samples, at least one: 10 ms at 48 kHz is 480 samples and a
            // coefficient of about 0.998.
            const double samples = std::isfinite (ms) ? (double)ms / 1000.0 * sampleRate : 1.0;
            return (float)std::exp (-1.0 / std::max (samples, 1.0));
        };
        f.attack = coefficient (s.envAttackMs);
        f.release = coefficient (s.envReleaseMs);
    }

    // A cutoff at the end of its range switches that filter off. When it comes back on, its memory
    // is cleared so that an old signal does not leak into the new one.
    const bool highPassOn = s.envHpFreq > 20.5f;
    const bool lowPassOn = s.envLpFreq < 19500.0f;
    if (highPassOn && !f.highPassOn)
        f.highPass.s1 = f.highPass.s2 = 0.0f;
    if (lowPassOn && !f.lowPassOn)
        f.lowPass.s1 = f.lowPass.s2 = 0.0f;
    f.highPassOn = highPassOn;
    f.lowPassOn = lowPassOn;
    updateFollowerFilters (state);

    // Built last, because it covers the clamped cutoffs and the new coefficients. The cutoff of a
    // switched-off filter is left out, as it cannot affect the result. Inversion is left out too,
    // so parameters that differ only in that can share.
    std::uint64_t key = 0xcbf29ce484222325ull;
    hashBytes (key, &s.envSource, sizeof (s.envSource));
    hashBytes (key, &f.highPassOn, sizeof (bool));
    hashBytes (key, &f.lowPassOn, sizeof (bool));
    if (f.highPassOn)
        hashBytes (key, &f.highPass.cutoff, sizeof (float));
    if (f.lowPassOn)
        hashBytes (key, &f.lowPass.cutoff, sizeof (float));
    hashBytes (key, &s.envThreshold, sizeof (float));
    hashBytes (key, &f.attack, sizeof (float));
    hashBytes (key, &f.release, sizeof (float));
    f.key = key;
}

// Confirms a key match, since different settings can hash alike. It has to compare the same fields
// that go into the key.
bool ModulationEngine::sameFollowerSettings (const ParameterState& a, const ParameterState& b) const noexcept
{
    const auto& fa = a.follower;
    const auto& fb = b.follower;
    return a.settings.envSource == b.settings.envSource && fa.highPassOn == fb.highPassOn &&
           fa.lowPassOn == fb.lowPassOn && (!fa.highPassOn || fa.highPass.cutoff == fb.highPass.cutoff) &&
           (!fa.lowPassOn || fa.lowPass.cutoff == fb.lowPass.cutoff) &&
           a.settings.envThreshold == b.settings.envThreshold && fa.attack == fb.attack &&
           fa.release == fb.release;
}

float ModulationEngine::tickFollower (ParameterState& state) noexcept
{
    auto& f = state.follower;
    const auto& s = state.settings;
    float x = s.envSource == 2 ? sidechainSample : (s.envSource == 1 ? playerSample : inputSample);
    if (!std::isfinite (x))
        x = 0.0f;
    if (f.highPassOn)
        x = f.highPass.process (x, false);
    if (f.lowPassOn)
        x = f.lowPass.process (x, true);
    x = std::abs (x);

    const float threshold = s.envThreshold;
    // Below the threshold the input counts as silence; above it the rest is stretched back to full
    // range. With a threshold of 0.2, an input of 0.6 becomes 0.5.
    if (threshold > x)
        x = 0.0f;
    else if (threshold < 1.0f)
        x = (x - threshold) / (1.0f - threshold);

    // A rising signal uses the attack coefficient and a falling one the release. The level itself
    // may exceed 1; just the output is clamped.
    const float a = x > f.level ? f.attack : f.release;
    f.level = (1.0f - a) * x + a * f.level;
    if (!std::isfinite (f.level))
    {
        // A non-finite level would feed back for ever, so the level and both filter memories start
        // again from zero.
        f.level = 0.0f;
        f.highPass.s1 = f.highPass.s2 = f.lowPass.s1 = f.lowPass.s2 = 0.0f;
    }
    f.output = std::clamp (f.level, 0.0f, 1.0f);
    return f.output;
}

void ModulationEngine::copyFollowerState (ParameterState& state, const ParameterState& from) noexcept
{
    auto& f = state.follower;
    const auto& g = from.follower;
    f.level = g.level;
    f.output = g.output;
    if (f.highPassOn && g.highPassOn)
        f.highPass = g.highPass;
    if (f.lowPassOn && g.lowPassOn)
        f.lowPass = g.lowPass;
    // The copied blocks brought the other parameter's cutoffs along, so the coefficients are
    // rebuilt from this one's settings.
    updateFollowerFilters (state);
}

// While following another parameter this one does not run its own detector, so it takes over the
// leader's state first and continues without a jump.
void ModulationEngine::releaseFollower (ParameterState& state) noexcept
{
    auto* shared = state.follower.shared;
    if (shared != nullptr && shared != &state)
        copyFollowerState (state, *shared);
    state.follower.shared = nullptr;
}

// Returns the follower value, computing it at most once per generation for matching parameters. A
// parameter can follow only one that has already run in this generation, so the calling order
// decides who leads.
float ModulationEngine::shareFollower (ParameterState& state) noexcept
{
    auto& f = state.follower;
    ParameterState* source = nullptr;

    auto* shared = f.shared;
    // Followers do not update their own generation, so they fail this test as leaders and no
    // chains form.
    if (shared != nullptr && shared != &state && shared->follower.generation == generation &&
        sameFollowerSettings (state, *shared))
    {
        source = shared;
    }
    else
    {
        int freeSlot = -1;
        ParameterState* match = nullptr;
        auto index = (size_t)(f.key % (std::uint64_t)shareTableSize);
        for (int probe = 0; probe < shareTableSize; ++probe)
        {
            auto& slot = shareTable[index];
            // An entry from an earlier generation counts as empty, so the table needs no clearing
            // between ticks. If no empty slot turns up, the parameter still computes its value but
            // is not offered for sharing.
            if (slot.generation != generation)
            {
                freeSlot = (int)index;
                break;
            }
            if (slot.key == f.key && slot.state != nullptr && slot.state != &state &&
                sameFollowerSettings (state, *slot.state))
            {
                match = slot.state;
                break;
            }
            index = (index + 1) % (size_t)shareTableSize;
        }

        // Equal settings are not enough: after a change the levels may still differ. Joining waits
        // until they are within 0.00001, so the switch cannot be heard as a step.
        if (match != nullptr && std::abs (match->follower.level - f.seenLevel) < 0.00001f)
        {
            source = match;
            f.shared = match;
        }
        else
        {
            // The link has ended, so the last leader's state is taken over before this parameter's
            // own detector runs again.
            if (shared != nullptr && shared != &state)
                copyFollowerState (state, *shared);
            f.shared = nullptr;
            tickFollower (state);
            f.generation = generation;
            if (followerCount < maxListedParameters)
                followerList[(size_t)followerCount++] = &state;
            if (freeSlot >= 0)
                shareTable[(size_t)freeSlot] = {generation, f.key, &state};
            source = &state;
        }
    }

    f.seenLevel = source->follower.level;
    const float output = source->follower.output;
    // Inversion is applied per parameter, after the shared level.
    f.value = state.settings.envInvert ? 1.0f - output : output;
    return f.value;
}

//==============================================================================
float ModulationEngine::evaluateStepSequencer (ParameterState& state, const TickContext& tick) noexcept
{
    auto& st = state.step;
    const auto& s = state.settings;
    const int n = std::clamp (s.stepLength, 1, numSteps);
    const float rate = getStepRate (state);
    const bool syncedPlaying = s.stepTempoSync && tick.synced;

    if (syncedPlaying)
    {
        const double p = std::clamp (tick.beats * rate * 60.0 / tempo, -9.0e15, 9.0e15);
        double position = std::fmod (p, (double)n);
        // Before the song start p is negative: with 8 steps, p = -1.5 gives position 6.5 and
        // counter -2.
        if (position < 0.0)
            position += n;
        st.position = (float)position;
        st.counter = (std::int64_t)std::floor (p);
    }
    else if (rate > 0.0f && controlRate > 0.0f)
    {
        st.position = (float)std::fmod ((double)st.position + rate / controlRate, (double)n);
        if (!(st.position >= 0.0f))
            st.position = 0.0f;
    }
    else if (st.position >= (float)n)
    {
        st.position = 0.0f;
    }
    if (st.position >= (float)n)
        st.position = 0.0f; // float rounding of fmod

    const int index = std::clamp ((int)st.position, 0, n - 1);
    const float frac = std::clamp (st.position - (float)index, 0.0f, 1.0f);
    if (index != st.index)
    {
        // When synced, the counter already comes from the song position. The first step after a
        // reset, marked by index -1, does not count.
        if (!syncedPlaying && st.index != -1)
            ++st.counter;
        st.generator = st.generator * 1664525u + 1013904223u;
        // Moves the walk by -1, 0 or 1 step and wraps it at both ends; with 8 steps, 0 minus 1
        // becomes 7. It advances in every direction mode, though only mode 4 reads it.
        const int stepMove = (int)((st.generator >> 16) % 3u) - 1;
        st.walk = (((stepMove + st.walk) % n) + n) % n;
        st.index = index;
    }

    double position = st.position;
    if (n > 1)
    {
        switch (s.stepDirection)
        {
        case 1:
            // Plays the pattern backwards, including the inside of each step: position 0.5 of 8
            // becomes 7.5. The fmod turns 8 into 0.
            position = std::fmod ((double)n - position, (double)n);
            break;
        case 2:
        {
            // Back and forth without repeating the end steps. With 4 steps the period is 6 and the
            // order 0 1 2 3 2 1; d = 4.25 lands on 2.75, so step 2 runs back to front.
            const double period = 2.0 * n - 2.0;
            double d = std::fmod ((double)st.counter + frac, period);
            if (d < 0.0)
                d += period;
            position = d < n ? d : 2.0 * n - 1.0 - d;
            break;
        }
        case 3:
        {
            // Hashes the step counter, so a synced pattern picks the same step each time the song
            // returns to the same place.
            std::uint32_t h = (std::uint32_t)st.counter * 0x9e3779b1u;
            h ^= h >> 15;
            h *= 0x85ebca77u;
            h ^= h >> 13;
            position = (double)(h % (std::uint32_t)n) + frac;
            break;
        }
        case 4:
            position = st.walk + frac;
            break;
        default:
            break;
        }
    }

    int stepIndex = 0;
    float t = 0.0f;
    float patternPosition = 0.0f;
    if (position >= 0.0)
    {
        // Stays just below n, so the step index is valid and the pattern position remains under 1.
        position = std::min (position, (double)n - 0.0001);
        stepIndex = std::clamp ((int)position, 0, n - 1);
        t = std::clamp ((float)(position - stepIndex), 0.0f, 1.0f);
        patternPosition = (float)(position / n);
    }
    state.stepPosition.store (patternPosition, std::memory_order_relaxed);

    const auto& step = s.steps[stepIndex];
    float start = step.start;
    float end = step.end;
    float curve = step.curve;
    if (step.split > 0)
    {
        const int pieces = std::min (step.split, numStepPieces);
        if (pieces >= 2)
        {
            // Split into 4 pieces, t = 0.6 gives 2.4: piece 2 at 0.4 of its length. The cap is
            // needed because t = 1 would point one piece too far.
            const int piece = std::min ((int)std::floor (pieces * t), std::min (step.split - 1, 5));
            t = std::clamp (pieces * t - piece, 0.0f, 1.0f);
            start = step.pieceStart[piece];
            end = step.pieceEnd[piece];
            curve = step.pieceCurve[piece];
        }
    }

    float level;
    switch (s.stepMode)
    {
    case 1:
        level = start + (end - start) * shapeCurve (t, curve);
        break;
    case 2:
    {
        // The drawn curve spans the whole pattern, not one step. Position 0.5 gives 63.5, the mean
        // of points 63 and 64; the last point has no neighbour and is blended with itself.
        const float p = std::clamp (patternPosition, 0.0f, 1.0f) * 127.0f;
        const int i = std::clamp ((int)p, 0, 127);
        const float a = s.stepPencil[i];
        const float b = s.stepPencil[std::min (i + 1, 127)];
        level = a + (b - a) * (p - (float)i);
        break;
    }
    case 3:
        level = evaluateCurve (s.stepNodes, std::clamp (s.stepNodeCount, 2, maxCurveNodes), patternPosition);
        break;
    default:
        level = start;
        break;
    }
    level = std::clamp (finiteOrZero (level), 0.0f, 1.0f);
    // Polarity 1 maps 0 to 1 onto -1 to 1, so a level of 0.25 becomes -0.5 before the amount
    // scales it.
    float value = (s.stepPolarity == 1 ? 2.0f * level - 1.0f : level) * s.stepAmount;

    const float m = std::clamp (s.stepSmoothing, 0.0f, 1.0f) * tickSmoothing;
    float h = 0.0f;
    // The time constant is a share of one step's duration, so smoothing keeps its proportion when
    // the rate changes.
    if (m > 0.0001f && rate > 0.0f && sampleRate > 0.0)
        h = controlRate / rate * m;
    return onePole (value, h, st.previous, st.cachedH, st.coefficient);
}

//==============================================================================
float ModulationEngine::evaluateKeyEnvelope (ParameterState& state, bool trigger, bool gate) noexcept
{
    if (!(controlRate > 0.0f))
        return 0.0f;
    auto& k = state.key;
    const auto& s = state.settings;
    const auto stepFor = [this] (float ms)
    {
        const float ticks = std::isfinite (ms) ? ms / 1000.0f * controlRate : 1.0f;
        // Progress per tick, at most 1, so even a zero or negative time takes one tick.
        return 1.0f / std::max (ticks, 1.0f);
    };

    // Both drawn modes run a position from 0 to 1 over the length. They drop to 0 at once when the
    // gate closes, without a release.
    if (s.keyEnvMode == 1 || s.keyEnvMode == 2)
    {
        float length = s.keyEnvLengthMs;
        if (s.keyEnvMode == 2)
        {
            length = 0.0f;
            for (const auto segment : s.keyEnvMsegLength)
                length += std::max (segment, 0.0f);
        }
        if (trigger)
        {
            k.position = 0.0f;
            k.finished = false;
            k.msegPrevious = 0.0f;
        }
        if (!gate)
        {
            k.level = 0.0f;
            return 0.0f;
        }
        length = std::isfinite (length) ? std::max (length, 1.0f) : 1.0f;
        // With 500 ms and 1000 ticks per second the position grows by 0.002 per tick. Once
        // finished it stays at the end until the next trigger.
        if (!k.finished)
            k.position += 1.0f / (length / 1000.0f * controlRate);

        const float lo = std::clamp (std::min (s.keyEnvLoopStart, s.keyEnvLoopEnd), 0.0f, 1.0f);
        const float hi = std::clamp (std::max (s.keyEnvLoopStart, s.keyEnvLoopEnd), 0.0f, 1.0f);
        if (s.keyEnvLoopEnabled)
        {
            // Carries the overshoot into the next pass, so the loop keeps time: between 0.25 and
            // 0.75, position 0.8 becomes 0.3.
            if (hi - lo > 0.0001f && k.position >= hi)
                k.position = lo + std::fmod (k.position - lo, hi - lo);
            k.position = std::min (k.position, 2.0f); // a loop too short to use must not grow for ever
        }
        else if (k.position >= 1.0f)
        {
            k.position = 1.0f;
            k.finished = true;
        }
        const float x = std::clamp (k.position, 0.0f, 1.0f);

        float output;
        if (s.keyEnvMode == 1)
        {
            const float p = x * 127.0f;
            const int i = std::clamp ((int)p, 0, 127);
            const float a = s.keyEnvPixel[i];
            const float b = s.keyEnvPixel[std::min (i + 1, 127)];
            output = a + (b - a) * (p - (float)i);
        }
        else
        {
            const float time = x * length;
            // The last segment is the fallback if rounding puts the time past the sum of all
            // lengths. For lengths 100 and 200, time 150 falls in segment 1, which starts at 100,
            // so t is 0.25.
            int segment = numMsegSegments - 1;
            float segmentStart = 0.0f;
            float cumulative = 0.0f;
            for (int i = 0; i < numMsegSegments; ++i)
            {
                const float segmentLength = std::max (s.keyEnvMsegLength[i], 0.0f);
                if (cumulative + segmentLength >= time)
                {
                    segment = i;
                    segmentStart = cumulative;
                    break;
                }
                cumulative += segmentLength;
                segmentStart = cumulative - segmentLength;
            }
            const float segmentLength = std::max (s.keyEnvMsegLength[segment], 0.0f);
            const float t =
                segmentLength > 0.0f ? std::clamp ((time - segmentStart) / segmentLength, 0.0f, 1.0f) : 1.0f;
            const float from = s.keyEnvMsegLevel[segment];
            // Connected segments end at the next one's level, so keyEnvMsegLevel needs one entry
            // more than there are segments.
            const float to =
                s.keyEnvMsegConnected ? s.keyEnvMsegLevel[segment + 1] : s.keyEnvMsegEndLevel[segment];
            output = from + (to - from) * shapeCurve (t, s.keyEnvMsegCurve[segment]);
        }
        k.level = std::clamp (finiteOrZero (output), 0.0f, 1.0f);
        output = k.level;
        if (s.keyEnvMode == 2)
        {
            const float u = std::clamp (s.keyEnvMsegSmoothing, 0.0f, 1.0f);
            // Full smoothing gives a time constant of one sixth of the length: 600 ms at 1000
            // ticks per second makes 100 ticks.
            const float h = u > 0.0001f ? length / 1000.0f * controlRate / 6.0f * u : 0.0f;
            output = k.level = onePole (k.level, h, k.msegPrevious, k.cachedH, k.coefficient);
        }
        return output * s.keyEnvAmount;
    }

    enum
    {
        idle,
        delay,
        attack,
        hold,
        decay,
        sustain,
        release
    };
    // A new note starts from the current level, not from 0, so a retrigger during release does not
    // click. The gate is tested afterwards, so a trigger with a closed gate goes straight to
    // release.
    if (trigger)
    {
        k.stage = delay;
        k.progress = 0.0f;
        k.startLevel = k.level;
    }
    if (!gate && k.stage != idle && k.stage != release)
    {
        k.stage = release;
        k.progress = 0.0f;
        k.startLevel = k.level;
    }

    const float sustainLevel = std::clamp (s.keyEnvSustain, 0.0f, 1.0f);
    float output = 0.0f;
    switch (k.stage)
    {
    case delay:
        k.progress += stepFor (s.keyEnvDelayMs);
        // Holds the level left by the previous note during the delay instead of dropping to 0.
        output = k.level;
        if (k.progress >= 1.0f)
        {
            k.startLevel = k.level;
            k.stage = attack;
            k.progress = 0.0f;
        }
        break;
    case attack:
        k.progress += stepFor (s.keyEnvAttackMs);
        if (k.progress >= 1.0f)
        {
            k.stage = hold;
            k.progress = 0.0f;
            k.level = k.startLevel = output = 1.0f;
        }
        else
        {
            // Covers the remaining distance to 1: from 0.5, a shape value of 0.5 gives 0.75.
            k.level = output =
                k.startLevel + (1.0f - k.startLevel) * shapeCurve (k.progress, s.keyEnvAttackCurve);
        }
        break;
    case hold:
        k.progress += stepFor (s.keyEnvHoldMs);
        k.level = output = 1.0f;
        if (k.progress >= 1.0f)
        {
            k.stage = decay;
            k.progress = 0.0f;
            k.startLevel = 1.0f;
        }
        break;
    case decay:
        k.progress += stepFor (s.keyEnvDecayMs);
        if (k.progress >= 1.0f)
        {
            k.level = output = sustainLevel;
            k.stage = sustain;
        }
        else
        {
            k.level = output =
                k.startLevel + (sustainLevel - k.startLevel) * shapeCurve (k.progress, s.keyEnvDecayCurve);
        }
        break;
    case sustain:
        // Reads the setting on every tick, so a changed sustain level takes effect while the note
        // is held.
        k.level = output = sustainLevel;
        break;
    case release:
        k.progress += stepFor (s.keyEnvReleaseMs);
        if (k.progress >= 1.0f)
        {
            k.stage = idle;
            k.level = output = 0.0f;
        }
        else
        {
            // Scales down from the level at which the gate closed: 0.6 with a shape value of 0.25
            // gives 0.45.
            k.level = output = (1.0f - shapeCurve (k.progress, s.keyEnvReleaseCurve)) * k.startLevel;
        }
        break;
    default:
        k.level = output = 0.0f;
        break;
    }
    return std::clamp (output, 0.0f, 1.0f) * s.keyEnvAmount;
}

float ModulationEngine::evaluateInput (ParameterState& state) noexcept
{
    const auto& s = state.settings;
    float value = velocityValue * s.inputVelocityAmount + noteValue * s.inputNoteAmount +
                  noteRandom * s.inputRandomAmount;
    if (s.inputSmoothMs > 0.5f && controlRate > 0.0f)
    {
        // 20 ms at 1000 ticks per second is 20 ticks and a = 0.951. Times up to 0.5 ms skip the
        // smoothing, but the value is still stored for later.
        const float a = std::exp (-1.0f / std::max (s.inputSmoothMs * 0.001f * controlRate, 1.0f));
        value = a * state.inputPrevious + (1.0f - a) * value;
    }
    state.inputPrevious = value;
    return value;
}
} // namespace qs::modulation
