/*
 * Adds a noise, tone, sweep, impulse or step signal to the caller's buffers. For each block,
 * process settles type, gain and frequency from its arguments, the attached parameters or the
 * fallback fields; for each sample it advances two ramps and scales what nextSample returns. The
 * noise filters, click timers, tone phase and sweep position persist between blocks, and reset
 * clears them. prepare has to run first, as it sets the sample rate and the ramp lengths.
 */
#include "test_audio/TestSignalGenerator.h"

#include "dsp/core/BlockPeaks.h"

#include <cmath>

namespace qs
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// One kind of vinyl click, as clicks uses it: the gap is a random part below n plus a fixed m, in
// samples, both scaled by b; the peak is p times a random number plus q; decay multiplies the
// click after each sample.
struct ClickKind
{
    int n, m;
    float p, q, decay;
};
// The index is also that of the click counters, intervals and amplitudes, so reset and the vinyl
// case rely on there being three.
constexpr ClickKind clickKinds[3] = {
    {1650, 550, 0.25f, 0.15f, 0.85f},   // ticks
    {16500, 5500, 0.4f, 0.3f, 0.92f},   // crackles
    {118000, 29000, 0.5f, 0.5f, 0.97f}, // pops
};
} // namespace

// Starts a linear glide from the present value, even from the middle of another glide. An
// unchanged target returns early, so that setting it on each block does not restart the glide.
void TestSignalGenerator::Ramp::setTarget (float value) noexcept
{
    if (value == target)
        return;
    target = value;
    // Without a ramp length the value jumps, which also avoids dividing by 0.
    if (steps <= 0)
    {
        current = value;
        countdown = 0;
        return;
    }
    countdown = steps;
    step = (target - current) / (float)steps;
}

void TestSignalGenerator::Ramp::jumpTo (float value) noexcept
{
    current = target = value;
    countdown = 0;
}

float TestSignalGenerator::Ramp::next() noexcept
{
    if (countdown <= 0)
        return target;
    --countdown;
    // The last step lands exactly on the target, so rounding errors from the additions do not
    // remain.
    current = countdown == 0 ? target : current + step;
    return current;
}

TestSignalGenerator::TestSignalGenerator() : random (juce::Random::getSystemRandom().nextInt64())
{
    gainRamp.jumpTo (1.0f);
    frequencyRamp.jumpTo (440.0f);
}

juce::StringArray TestSignalGenerator::getTypeNames()
{
    return {"Off",          "White Noise",    "Pink Noise",  "Blue Noise",   "Brown Noise",
            "Violet Noise", "Grey Noise",     "Green Noise", "Orange Noise", "Black Noise",
            "Velvet Noise", "Vinyl Noise",    "Sine",        "Triangle",     "Saw",
            "Square",       "Sweep (Linear)", "Sweep (Log)", "Impulse",      "Step"};
}

juce::StringArray TestSignalGenerator::getSweepDirectionNames()
{
    // The order is fixed by advanceSweep: 1 falls, 2 turns at both ends, and other values rise.
    return {"Up", "Down", "Ping-Pong"};
}

void TestSignalGenerator::attachToState (juce::AudioProcessorValueTreeState* tree)
{
    // Without a tree the pointers become null, and process uses the fallback fields.
    const auto find = [tree] (const char* id)
    { return tree != nullptr ? tree->getRawParameterValue (id) : nullptr; };
    typeValue = find ("testGenType");
    frequencyValue = find ("testGenFrequency");
    gainValue = find ("testGenGain");
    sweepTimeValue = find ("testGenSweepTime");
    sweepDirectionValue = find ("testGenSweepDir");
    wearValue = find ("testGenVinylWear");
}

void TestSignalGenerator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    gainRamp.steps = (int)(sampleRate * 0.02f);
    frequencyRamp.steps = (int)(sampleRate * 0.01f);
    measuredLevel.prepare (sampleRate);
    reset();
}

void TestSignalGenerator::reset()
{
    gainRamp.jumpTo (fallbackGainDb > -100.0f ? std::pow (10.0f, fallbackGainDb / 20.0f) : 0.0f);
    // Makes the next block start at its set gain instead of gliding. A waiting impulse and the
    // step's state are not touched here.
    gainRampRunning = false;
    frequencyRamp.jumpTo (currentFrequency.load());
    edgeFade = 1.0;
    phase = 0.0;
    sweepPosition = 0.0;
    pingPongRising = true;
    fadingOut = false;
    std::fill (std::begin (pinkRows), std::end (pinkRows), 0.0f);
    pinkCounter = 0;
    pinkSum = 0.0f;
    previousWhite = brownState = previousDifference = 0.0f;
    greyA = greyB = greyC = 0.0f;
    greenBand = greenLow = 0.0f;
    std::fill (std::begin (orangeRing), std::end (orangeRing), 0.0f);
    orangeIndex = 0;
    // With intervals of 0, the first sample of black, velvet or vinyl noise fires at once and
    // draws the first real interval.
    blackCounter = blackInterval = 0;
    velvetCounter = velvetInterval = 0;
    hiss = rumble = 0.0f;
    for (int g = 0; g < 3; ++g)
    {
        clickCounter[g] = clickInterval[g] = 0;
        clickAmplitude[g] = 0.0f;
    }
}

float TestSignalGenerator::getLevelDb() const noexcept
{
    return measuredLevel.getDb();
}

void TestSignalGenerator::process (float* left, float* right, int n, float gainDb, float frequency) noexcept
{
    const auto type = typeValue != nullptr ? (int)typeValue->load() : currentType;
    activeSweepTime = sweepTimeValue != nullptr ? sweepTimeValue->load() : sweepTime;
    activeSweepDirection =
        sweepDirectionValue != nullptr ? (int)sweepDirectionValue->load() : sweepDirection.load();
    wear = wearValue != nullptr ? wearValue->load() : 50.0f;

    // A gain argument above -100 or a frequency argument above 0 wins over the parameter, and the
    // parameter over the fallback.
    const auto gain = gainDb > -100.0f ? gainDb : gainValue != nullptr ? gainValue->load() : fallbackGainDb;
    auto f = frequency > 0.0f            ? frequency
             : frequencyValue != nullptr ? frequencyValue->load()
                                         : currentFrequency.load();
    f = f < 20.0f ? 20.0f : std::min (f, 20000.0f);
    currentFrequency = f;

    currentType = std::clamp (type, 0, (int)numTypes - 1);
    if (currentType == off)
    {
        pause();
        return;
    }

    // Started or restarted: at the set gain from the first sample, not gliding from the last one.
    const auto gainTarget = gain > -100.0f ? std::pow (10.0f, gain * 0.05f) : 0.0f;
    if (gainRampRunning)
        gainRamp.setTarget (gainTarget);
    else
        gainRamp.jumpTo (gainTarget);
    gainRampRunning = true;
    frequencyRamp.setTarget (f);

    for (int i = 0; i < n; ++i)
    {
        const auto g = gainRamp.next();
        // Stored before nextSample is called, which reads its frequency from here.
        currentFrequency.store (frequencyRamp.next(), std::memory_order_relaxed);
        const auto x = nextSample (currentType) * g;
        left[i] += x;
        if (right != left)
            right[i] += x;
    }

    if (measuring.load (std::memory_order_relaxed) || meteringWanted.load (std::memory_order_relaxed))
        measuredLevel.add (qs::dsp::finitePeak (left, right, n), n);
    else
        measuredLevel.restart();
}

// Sums sine partials of the current phase and stops below half the sample rate, so none folds back
// as aliasing. At 48000 Hz and f = 5000, saw has partials 1 to 4 and square 1 and 3; at 20 Hz, saw
// needs 1199 for each sample.
float TestSignalGenerator::additive (int type, float f) const noexcept
{
    const auto nyquist = (float)(sampleRate / 2.0);
    if (!(nyquist > f))
        return 0.0f;
    const auto oddOnly = type != saw;
    double sum = 0.0;
    for (int k = 1; nyquist > (float)k * f; k += oddOnly ? 2 : 1)
    {
        const auto s = std::sin (k * twoPi * phase);
        // Triangle partials alternate in sign: plus for 1, minus for 3, plus for 5, each divided
        // by k squared. Saw alternates over all k.
        if (type == triangle)
            sum += ((k / 2) % 2 == 0 ? 1.0 : -1.0) * s / ((double)k * k);
        else if (type == saw)
            sum += (k % 2 == 1 ? 1.0 : -1.0) * s / k;
        else
            sum += s / k;
    }
    // These are 8/π², 2/π and 4/π, the Fourier factors that bring each waveform to a nominal peak
    // of 1.
    const auto scale = type == triangle ? 0.8105694691387022
                       : type == saw    ? 0.6366197723675814
                                        : 1.2732395447351628;
    return (float)(sum * scale);
}

void TestSignalGenerator::advanceTonePhase (float f) noexcept
{
    // The phase counts cycles from 0 to 1; one subtraction is enough while f is below the sample
    // rate.
    phase += f / sampleRate;
    if (phase >= 1.0)
        phase -= 1.0;
}

void TestSignalGenerator::advanceSweep (int direction) noexcept
{
    // The lower limit keeps the divisions below finite. For a sweep of 1 s at 48000 Hz, d is
    // 1/48000 and e is 0.005, the last 240 samples.
    const auto t = (double)std::max (activeSweepTime, 0.001f);
    const auto d = 1.0 / (sampleRate * t);
    const auto e = 0.005 / t;
    if (direction == 1)
    {
        // After reset the position is 0, so the first step of a falling sweep wraps to 1 and it
        // starts from the top.
        sweepPosition -= d;
        if (sweepPosition <= e && !fadingOut)
            fadingOut = true;
        if (sweepPosition <= 0.0)
        {
            fadingOut = false;
            sweepPosition = 1.0;
            phase = 0.0;
        }
    }
    else if (direction == 2)
    {
        // The frequency turns round without a jump here, so this direction needs neither a fade
        // nor a phase restart.
        if (pingPongRising)
        {
            sweepPosition += d;
            if (sweepPosition >= 1.0)
            {
                sweepPosition = 1.0;
                pingPongRising = false;
            }
        }
        else
        {
            sweepPosition -= d;
            if (sweepPosition <= 0.0)
            {
                sweepPosition = 0.0;
                pingPongRising = true;
            }
        }
    }
    else
    {
        sweepPosition += d;
        if (sweepPosition >= 1.0 - e && !fadingOut)
            fadingOut = true;
        if (sweepPosition >= 1.0)
        {
            fadingOut = false;
            phase = 0.0;
            sweepPosition = 0.0;
        }
    }

    // The fade takes 5 ms, as long as the stretch that e marks, so the output is near silence when
    // position and phase jump; it then rises again over 5 ms.
    const auto fadeStep = 1.0 / (sampleRate * 0.005);
    if (fadingOut)
        edgeFade = std::max (0.0, edgeFade - fadeStep);
    else if (edgeFade < 1.0)
        edgeFade = std::min (1.0, edgeFade + fadeStep);
}

float TestSignalGenerator::clicks (int g, float h, float b) noexcept
{
    const auto& kind = clickKinds[g];
    if (++clickCounter[g] >= clickInterval[g])
    {
        clickCounter[g] = 0;
        // Ticks with b = 1 come 550 to 2199 samples apart, and with b = 0.5 275 to 1099. The limit
        // of 1 is there because nextInt needs a range above 0.
        clickInterval[g] = random.nextInt (std::max ((int)(kind.n * b), 1)) + (int)(kind.m * b);
        const auto a = random.nextFloat();
        // For ticks this gives a peak from 0.15 to 0.4 times h, with a random sign.
        clickAmplitude[g] = (kind.p * a + kind.q) * h;
        if (!random.nextBool())
            clickAmplitude[g] = -clickAmplitude[g];
    }
    const auto out = clickAmplitude[g];
    clickAmplitude[g] *= kind.decay;
    return out;
}

float TestSignalGenerator::nextSample (int type) noexcept
{
    const auto f = currentFrequency.load (std::memory_order_relaxed);
    switch (type)
    {
    case Type::white:
        return nextWhite();
    case pink:
    {
        const auto w = nextWhite();
        // The row is the number of trailing zero bits in the counter: 1 gives row 0, 2 row 1, 4
        // row 2, and both 64 and 0 row 6. Low rows change often and high rows seldom, which tilts
        // the spectrum towards the bass.
        int row = 6;
        if (pinkCounter != 0)
        {
            row = 0;
            while (row < 6 && ((pinkCounter >> row) & 1) == 0)
                ++row;
        }
        // Only one row changes for each sample, so the running sum is corrected instead of added
        // up anew. Seven rows and a fresh value make eight, hence the factor 0.125.
        pinkSum -= pinkRows[row];
        pinkRows[row] = w;
        pinkSum += w;
        pinkCounter = (pinkCounter + 1) % 128;
        return (nextWhite() + pinkSum) * 0.125f;
    }
    case blue:
    {
        const auto w = nextWhite();
        // The difference of neighbouring samples favours high frequencies; violet takes the
        // difference twice, and both share previousWhite.
        const auto out = (w - previousWhite) * 0.5f;
        previousWhite = w;
        return out;
    }
    case brown:
        // The factor 0.998 lets the sum leak back towards 0, so it does not drift away.
        brownState = std::clamp (0.02f * nextWhite() + 0.998f * brownState, -1.0f, 1.0f);
        return brownState;
    case violet:
    {
        const auto w = nextWhite();
        const auto d = w - previousWhite;
        const auto out = (d - previousDifference) * 0.25f;
        previousWhite = w;
        previousDifference = d;
        return out;
    }
    case grey:
    {
        const auto w = nextWhite();
        greyA += 0.03f * (w - greyA);
        // Taken before greyB moves, so d is what that smoother has not yet followed: the high part
        // of the noise.
        const auto d = w - greyB;
        greyB += 0.7f * d;
        greyC += 0.15f * (w - greyC);
        return (1.5f * greyA + 1.2f * d - 0.4f * (greyC - greyA)) * 0.6f;
    }
    case green:
    {
        const auto w = nextWhite();
        // A resonant band-pass whose coefficients are fixed for each sample, so its centre moves
        // with the sample rate; it lies near 500 Hz at 44100 Hz.
        greenBand += 0.071f * (w - greenLow - 0.5f * greenBand);
        greenLow += 0.071f * greenBand;
        return 3.0f * greenBand;
    }
    case orange:
    {
        const auto w = nextWhite();
        // Read before the new value is written: the slot 111 ahead in a ring of 512 holds the
        // sample from 401 samples ago. Subtracting it makes a comb filter.
        const auto x = orangeRing[(orangeIndex + 111) % 512];
        orangeRing[orangeIndex] = w;
        orangeIndex = (orangeIndex + 1) % 512;
        return (w - 0.7f * x) * 0.6f;
    }
    case black:
        if (++blackCounter < blackInterval)
            return random.nextFloat() * 0.002f - 0.001f;
        {
            blackCounter = 0;
            // A single spike of size 0.3 to 1 every 11025 to 44099 samples, over noise of at most
            // 0.001.
            blackInterval = random.nextInt (33075) + 11025;
            const auto amplitude = random.nextFloat();
            const auto positive = random.nextBool();
            const auto out = 0.7f * amplitude + 0.3f;
            return positive ? out : -out;
        }
    case velvet:
        if (++velvetCounter < velvetInterval)
            return 0.0f;
        velvetCounter = 0;
        // Single pulses of 1 or -1 come 7 to 21 samples apart, with zeros between them.
        velvetInterval = random.nextInt (15) + 7;
        return random.nextBool() ? 1.0f : -1.0f;
    case vinyl:
    {
        const auto w01 = wear / 100.0f;
        const auto h = 2.0f * w01;
        // More wear means louder and denser clicks: wear 50 gives h = 1 and b = 1, wear 100 gives
        // h = 2 and b = 0.5. The limit of 50 avoids dividing by 0, and at wear 0 h silences
        // everything.
        const auto b = w01 > 0.01f ? 0.5f / w01 : 50.0f;
        const auto w = nextWhite();
        hiss += 0.4f * (w - hiss);
        rumble += 0.005f * (w - rumble);
        const auto base = 0.08f * hiss * h + 0.15f * rumble * h;
        const auto ticks = clicks (0, h, b);
        const auto crackles = clicks (1, h, b);
        const auto pops = clicks (2, h, b);
        return base + ticks + crackles + pops;
    }
    case sine:
    {
        const auto out = (float)std::sin (twoPi * phase);
        advanceTonePhase (f);
        return out;
    }
    case triangle:
    case saw:
    case square:
    {
        const auto out = additive (type, f);
        advanceTonePhase (f);
        return out;
    }
    case sweepLinear:
    case sweepLog:
    {
        const auto s = (float)std::sin (twoPi * phase);
        const auto position = (float)sweepPosition;
        // Both run from 20 to 20000 Hz; halfway, the linear sweep is at 10010 Hz and the
        // logarithmic one near 632 Hz.
        const auto sweepFrequency =
            type == sweepLinear
                ? position * 19980.0f + 20.0f
                : std::exp (std::log (20.0f) + (std::log (20000.0f) - std::log (20.0f)) * position);
        phase += sweepFrequency / sampleRate;
        phase -= std::floor (phase);
        advanceSweep (activeSweepDirection);
        // A raised cosine turns the linear fade into a smooth one: 0 stays 0, 0.5 stays 0.5 and 1
        // stays 1.
        return s * (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * edgeFade));
    }
    case impulse:
        // The exchange clears the request, so it yields a single sample of 1; requests made before
        // that sample merge into one.
        return impulsePending.exchange (false) ? 1.0f : 0.0f;
    case step:
        return stepOn.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}
} // namespace qs
