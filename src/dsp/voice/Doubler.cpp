/*
 * Feeds the low-cut mean of both channels into one delay line and reads it back at up to four
 * moving positions, one per voice. Every 32 samples updateControl turns the settings into ramp
 * targets, and processSamples advances the ramps sample by sample; the count to the next update
 * carries on across blocks. Each sample is written to the line before the voices read it, and the
 * filtered, driven and panned voices are then added to the input. prepareEffect must size the line
 * before any audio runs.
 */
#include "dsp/voice/Doubler.h"

#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;
constexpr double butterworthQ = 0.7071067811865476;

struct VoiceConstants
{
    float delayOfDelay, delayOfSpread, extraMs; // base delay = Delay x a + Spread x b + extra
    double panAngle;
    bool sharp;
    double wowHz, flutterHz;
    std::uint32_t seed;
    double wowStart, flutterStart;
};

// Voices come in row by row: the first two sit hard left and hard right, the next two at 22.5 and
// 67.5 degrees. Seeds, rates and starting phases all differ, so the copies do not move in step.
constexpr std::array<VoiceConstants, Doubler::maxVoices> voiceConstants{{
    {1.0f, 0.0f, 0.0f, 0.0, true, 0.63, 6.3, 0x9E3779B9u, 0.0, 0.2 * pi},
    {1.0f, 1.0f, 0.0f, pi / 2.0, false, 0.87, 7.7, 0x7F4A7C15u, 0.5 * pi, 1.2 * pi},
    {1.0f, 0.5f, 4.0f, pi / 8.0, true, 1.11, 9.4, 0x85EBCA6Bu, pi, 0.7 * pi},
    {1.0f, 1.5f, 0.0f, 3.0 * pi / 8.0, false, 0.74, 8.6, 0xC2B2AE35u, 1.5 * pi, 1.7 * pi},
}};

struct StyleFactors
{
    float delay, drift;
    bool tape;
};

constexpr std::array<StyleFactors, 3> styleFactors{
    {{0.7f, 0.5f, false}, {1.6f, 1.2f, false}, {1.0f, 1.0f, true}}};

// The cosine of pi / 2 comes out near 6e-17 instead of 0; clearing it gives a hard-panned voice an
// exact zero in the other channel.
float smallAsZero (double v) noexcept
{
    return std::abs (v) < 1.0e-6 ? 0.0f : (float)v;
}
} // namespace

void Doubler::Ramp::moveTo (float newTarget, bool snap) noexcept
{
    if (snap)
    {
        current = target = newTarget;
        step = 0.0f;
        return;
    }
    // Starting from the old target instead of the summed steps drops their rounding error. A fade
    // to zero therefore ends at exactly 0, which the silence tests in updateControl and
    // processSamples compare against.
    current = target;
    step = (newTarget - target) / (float)controlPeriod;
    target = newTarget;
}

Doubler::Doubler() : EffectBase ("dbl")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    addEnabledSwitch();
    addChoice ("Style", style, 0, 2);
    addChoice ("Voices", voices, 1, maxVoices);
    addContinuous ("Delay", delayMs, 5.0f, 60.0f);
    addContinuous ("Spread", spreadMs, 0.0f, 30.0f);
    addContinuous ("Drift", drift, 0.0f, 1.0f);
    addContinuous ("Detune", detuneCents, 0.0f, 25.0f);
    addContinuous ("Wow", wow, 0.0f, 1.0f);
    addContinuous ("Flutter", flutter, 0.0f, 1.0f);
    addContinuous ("LowCut", lowCut, 20.0f, 1000.0f);
    addContinuous ("HighCut", highCut, 2000.0f, 20000.0f);
    addContinuous ("Drive", drive, 0.0f, 1.0f);
    addContinuous ("Width", width, 0.0f, 1.5f);
    addSwitch ("MonoSafe", monoSafe);
    addContinuous ("Mix", mix, 0.0f, 1.0f);

    for (int v = 0; v < maxVoices; ++v)
    {
        const double angle = voiceConstants[(size_t)v].panAngle;
        const float l = smallAsZero (std::cos (angle)), r = smallAsZero (std::sin (angle));
        panTable[(size_t)v] = {l, r, l - r};
    }
}

Doubler::~Doubler()
{
    detachFromState();
}

void Doubler::prepareEffect (double newRate, int maximumBlockSize)
{
    rate = std::max (newRate, 8000.0);
    maximumDelay = (float)(0.26 * rate);
    // The spare samples cover the interpolation taps beyond the longest delay, and a power of two
    // lets a mask wrap the index. At 48 kHz the longest delay is 12480 samples, so 12487 are
    // needed and the line gets 16384.
    const auto needed = (std::uint32_t)std::ceil (maximumDelay) + 7u;
    std::uint32_t length = 1;
    while (length <= needed)
        length <<= 1;
    line.assign (length, 0.0f);
    mask = length - 1;

    detuneWindow = (float)(0.05 * rate);
    largestStep = (float)(1.0 / (0.02 * rate));
    const double controlRate = rate / controlPeriod;
    depthCoefficient = (float)onePoleCoefficient (0.05, controlRate);
    // One-pole coefficient for a 0.5 Hz corner at the control rate, since 2 pi x 0.5 is pi.
    // noiseGain is one over the RMS that two such filters in a row pass for uniform noise in -1 to
    // 1 (variance 1/3), so the drift keeps its strength at any sample rate.
    const double c = 1.0 - std::exp (-pi / controlRate);
    const double d = 1.0 - c;
    noiseCoefficient = (float)c;
    noiseGain =
        (float)(1.0 / std::sqrt (std::pow (c, 4.0) * (1.0 + d * d) / (3.0 * std::pow (1.0 - d * d, 3.0))));
    mono.prepare (maximumBlockSize);
    designedLowCut = designedHighCut = -1.0f;
}

void Doubler::resetEffect() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    lowCutFilter.reset();
    for (int v = 0; v < maxVoices; ++v)
    {
        auto& voice = voiceStates[(size_t)v];
        const auto& k = voiceConstants[(size_t)v];
        voice.noise = k.seed;
        voice.noiseA = voice.noiseB = 0.0f;
        voice.wowPhase = k.wowStart;
        voice.flutterPhase = k.flutterStart;
        voice.detunePhase = 0.0;
        voice.lowPass.reset();
    }
    // The next sample triggers a control update, and that update snaps, so no ramp starts from
    // values left over from before the reset.
    countdown = 0;
    firstUpdate = true;
}

void Doubler::processEffect (float* left, float* right, int numSamples) noexcept
{
    // One channel: a copy runs as the right channel and the two results are averaged.
    int n = numSamples;
    float* r = mono.rightFor (left, right, n);
    processSamples (left, r, n);
    if (right == nullptr)
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + r[i]) * 0.5f;
}

float Doubler::readDelay (float delaySamples) const noexcept
{
    const float d = std::clamp (delaySamples, 2.0f, maximumDelay);
    const auto i = (std::uint32_t)d;
    // The cubic runs from the older sample y1 at f = 0 to the newer y0 at f = 1. A delay of 10.25
    // gives i = 10 and f = 0.75, a point between delays 11 and 10 that lies nearer to 10.
    const float f = 1.0f - (d - (float)i);
    // Unsigned subtraction wraps modulo 2^32, a multiple of the line length, so the mask still
    // finds the right slot when i exceeds writeIndex.
    const float y0 = line[(writeIndex - i) & mask];
    const float y1 = line[(writeIndex - i - 1u) & mask];
    const float y2 = line[(writeIndex - i - 2u) & mask];
    const float ym = line[(writeIndex - i + 1u) & mask];
    return y1 + f * (0.5f * (y0 - y2)) + f * f * (y2 - 2.5f * y1 + 2.0f * y0 - 0.5f * ym) +
           f * f * f * (1.5f * (y1 - y0) + 0.5f * (ym - y2));
}

float Doubler::nextDrift (VoiceState& voice) const noexcept
{
    // Xorshift never leaves zero and never reaches it from another value, so a seed must not be 0.
    // The top 24 bits then map to -1 up to, but not including, 1.
    auto x = voice.noise;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    voice.noise = x;
    const float u = (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
    voice.noiseA += (u - voice.noiseA) * noiseCoefficient;
    voice.noiseB += (voice.noiseA - voice.noiseB) * noiseCoefficient;
    return std::tanh (0.6f * voice.noiseB * noiseGain);
}

void Doubler::updateControl (bool snap) noexcept
{
    const float delayValue = delayMs.skip (controlPeriod);
    const float spreadValue = spreadMs.skip (controlPeriod);
    const float driftValue = std::clamp (drift.skip (controlPeriod), 0.0f, 1.0f);
    const float detuneValue = std::clamp (detuneCents.skip (controlPeriod), 0.0f, 25.0f);
    const float wowValue = std::clamp (wow.skip (controlPeriod), 0.0f, 1.0f);
    const float flutterValue = std::clamp (flutter.skip (controlPeriod), 0.0f, 1.0f);
    const float lowCutValue = lowCut.skip (controlPeriod);
    const float highCutValue = highCut.skip (controlPeriod);
    const float driveValue = std::clamp (drive.skip (controlPeriod), 0.0f, 1.0f);
    const float widthValue = std::clamp (width.skip (controlPeriod), 0.0f, 1.5f);
    const float mixValue = std::clamp (mix.skip (controlPeriod), 0.0f, 1.0f);
    const auto& factors = styleFactors[(size_t)std::clamp (style.load (std::memory_order_relaxed), 0, 2)];
    const int n = std::clamp (voices.load (std::memory_order_relaxed), 1, maxVoices);

    const float perMs = (float)(rate * 0.001);
    const float driftLimit = driftValue * 6.0f * factors.drift * perMs;
    const float wowTarget = factors.tape ? wowValue * 0.3f * perMs : 0.0f;
    const float flutterTarget = factors.tape ? flutterValue * 0.02f * perMs : 0.0f;
    // Unrelated voices add in power, so three run at 0.82 and four at 0.71 to match the level of
    // two; a single voice stays at 1.
    const float voiceGain = std::sqrt (2.0f / (float)std::max (n, 2));
    // The detuned read adds up to one window to the delay, so the ramp must stop that far short of
    // the line's limit.
    const float delayCap = maximumDelay - detuneWindow - 4.0f;
    const float swing = (float)controlPeriod * largestStep;
    // The limit counts from the old target, where moveTo starts. A full 0 to 1 switch thus takes
    // about 20 ms, or 30 updates at 48 kHz.
    const auto limitedMove = [snap, swing] (Ramp& ramp, float wanted)
    { ramp.moveTo (snap ? wanted : ramp.target + std::clamp (wanted - ramp.target, -swing, swing), snap); };

    for (int v = 0; v < maxVoices; ++v)
    {
        auto& voice = voiceStates[(size_t)v];
        const auto& k = voiceConstants[(size_t)v];
        // With Delay 14, Spread 9 and the first style, the four voices sit at 9.8, 16.1, 15.75 and
        // 19.25 ms.
        const float baseMs = delayValue * k.delayOfDelay + spreadValue * k.delayOfSpread + k.extraMs;
        const float base = factors.delay * baseMs * perMs;
        // Drift can take away at most half of the base delay, however short that is.
        const float driftTarget = std::min (base * 0.5f, driftLimit);
        const auto follow = [this, snap] (float& value, float target)
        { value = snap ? target : value + (target - value) * depthCoefficient; };
        follow (voice.baseDelay, base);
        follow (voice.driftDepth, driftTarget);
        follow (voice.wowDepth, wowTarget);
        follow (voice.flutterDepth, flutterTarget);

        const float driftNow = nextDrift (voice);
        const double phaseStep = twoPi * controlPeriod / rate;
        voice.wowPhase += phaseStep * k.wowHz;
        if (voice.wowPhase >= twoPi)
            voice.wowPhase -= twoPi;
        voice.flutterPhase += phaseStep * k.flutterHz;
        if (voice.flutterPhase >= twoPi)
            voice.flutterPhase -= twoPi;

        const float delayTarget = voice.baseDelay + driftNow * voice.driftDepth +
                                  (float)std::sin (voice.wowPhase) * voice.wowDepth +
                                  (float)std::sin (voice.flutterPhase) * voice.flutterDepth;
        voice.delay.moveTo (std::clamp (delayTarget, 2.0f, delayCap), snap);

        const double ratio = std::pow (2.0, (k.sharp ? detuneValue : -detuneValue) / 1200.0);
        // A delay that changes by 1 - ratio samples per sample plays at a speed of ratio. Seven
        // cents sharp is a ratio of 1.00405, so the delay shrinks by 0.00405 samples each sample
        // and the increment is negative.
        voice.detuneIncrement = (1.0 - ratio) / detuneWindow;

        // Taken before the ramps move. processSamples skips a silent voice, so its filter still
        // holds old audio and is cleared when the voice comes back.
        const bool wasSilent = voice.gain.current == 0.0f && voice.gain.target == 0.0f;
        limitedMove (voice.detuneMix, detuneValue > 0.001f ? 1.0f : 0.0f);
        limitedMove (voice.gain, v < n ? voiceGain : 0.0f);
        if (wasSilent && voice.gain.target > 0.0f)
            voice.lowPass.reset();
        if (voice.detuneMix.current == 0.0f && voice.detuneMix.target == 0.0f)
            voice.detunePhase = 0.0;
    }

    const auto limitCorner = [this] (float f) { return std::clamp ((double)f, 10.0, 0.45 * rate); };
    // The exact comparison avoids a redesign while the setting rests. Corners stay at or below
    // 0.45 x rate, so 20000 Hz becomes 19845 at 44.1 kHz.
    if (lowCutValue != designedLowCut)
    {
        designedLowCut = lowCutValue;
        setHighPass (lowCutFilter, limitCorner (lowCutValue), butterworthQ, rate);
    }
    if (highCutValue != designedHighCut)
    {
        designedHighCut = highCutValue;
        voiceStates[0].lowPass.setLowPass (limitCorner (highCutValue), butterworthQ, rate);
        for (auto& voice : voiceStates)
            copyCoefficients (voice.lowPass, voiceStates[0].lowPass);
    }

    driveRamp.moveTo (driveValue, snap);
    widthRamp.moveTo (widthValue, snap);
    mixRamp.moveTo (mixValue, snap);
    limitedMove (monoSafeRamp, monoSafe.load (std::memory_order_relaxed) ? 1.0f : 0.0f);
}

void Doubler::processSamples (float* left, float* right, int numSamples) noexcept
{
    const auto window = (double)detuneWindow;
    for (int i = 0; i < numSamples; ++i)
    {
        if (countdown == 0)
        {
            updateControl (firstUpdate);
            firstUpdate = false;
            countdown = controlPeriod;
        }
        --countdown;

        line[writeIndex] = lowCutFilter.process ((left[i] + right[i]) * 0.5f);
        driveRamp.advance();
        const float k = driveRamp.current;

        float sumL = 0.0f, sumR = 0.0f, sumS = 0.0f;
        for (int v = 0; v < maxVoices; ++v)
        {
            auto& voice = voiceStates[(size_t)v];
            voice.gain.advance();
            voice.delay.advance();
            voice.detuneMix.advance();
            if (voice.gain.current == 0.0f && voice.gain.target == 0.0f)
                continue;

            const float d = voice.delay.current;
            const float m = voice.detuneMix.current;
            float s = 0.0f;
            if (m < 1.0f)
                s = readDelay (d) * (1.0f - m);
            if (m > 0.0f)
            {
                double p = voice.detunePhase + voice.detuneIncrement;
                if (p >= 1.0)
                    p -= 1.0;
                else if (p < 0.0)
                    p += 1.0;
                voice.detunePhase = p;
                double q = p + 0.5;
                if (q >= 1.0)
                    q -= 1.0;
                // The two taps run half a window apart with sine-squared weights that add up to 1.
                // Each has weight 0 at the moment its own phase wraps, which hides the jump of a
                // whole window: at p = 0 only the q tap is heard, at p = 0.5 only the p tap.
                const auto g = (float)(std::sin (pi * p) * std::sin (pi * p));
                s += (readDelay ((float)(q * window) + d) * (1.0f - g) +
                      readDelay ((float)(p * window) + d) * g) *
                     m;
            }
            s = voice.lowPass.process (s);
            if (k > 0.0f)
            {
                // Dividing by the same gain leaves quiet samples at their level and squeezes loud
                // ones: at full drive a sample of 1 becomes about 0.25.
                const float gainK = 1.0f + 3.0f * k;
                s = s + k * (std::tanh (s * gainK) / gainK - s);
            }
            s *= voice.gain.current;
            const auto& pan = panTable[(size_t)v];
            sumL += s * pan.left;
            sumR += s * pan.right;
            sumS += s * pan.side;
        }

        widthRamp.advance();
        mixRamp.advance();
        monoSafeRamp.advance();
        const float w = widthRamp.current, x = mixRamp.current, t = monoSafeRamp.current;
        const float mid = (sumL + sumR) * 0.5f;
        const float side = (sumL - sumR) * 0.5f * w;
        // With mono-safe fully on, the voices enter left and right with opposite signs, so the sum
        // of both channels holds only the dry signal. Width scales this part as well: at 0 the
        // voices vanish in this mode, while the normal mode keeps their mid.
        left[i] += x * ((mid + side) * (1.0f - t) + w * sumS * t);
        right[i] += x * ((mid - side) * (1.0f - t) - w * sumS * t);

        writeIndex = (writeIndex + 1u) & mask;
    }
}
} // namespace qs::dsp
