/*
 * Adds generated harmonics and a high shelf to a stereo signal, with the shelf gain able to fall
 * when the highs or the sibilance band grow strong against the input. processSamples runs the
 * audio path and calls updateControl once per control period, which turns the parameters and three
 * level followers into filter coefficients and gain ramps. generateHarmonics works per channel on
 * its own filter bank, while the followers and ramps are shared so both channels get the same
 * gain. prepareEffect must come first because it sets the rate, the follower coefficients and the
 * sibilance filter, which updateControl leaves alone.
 */
#include "dsp/voice/Air.h"

#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr float root2 = 1.4142135f;

// First-order allpass sections of one polyphase branch, coefficients index, index + 2, ...
inline float allpassChain (const std::array<float, Air::halfBandCoefficients>& c, std::array<float, 8>& xPrev,
                           std::array<float, 8>& yPrev, int first, float x) noexcept
{
    // Steps by two, so the chains started at 0 and 1 touch separate state entries and can share
    // one pair of arrays.
    for (int i = first; i < Air::halfBandCoefficients; i += 2)
    {
        const auto k = (size_t)i;
        const float y = c[k] * (x - yPrev[k]) + xPrev[k];
        xPrev[k] = x;
        yPrev[k] = y;
        x = y;
    }
    return x;
}
} // namespace

std::array<float, Air::halfBandCoefficients> Air::designHalfBand()
{
    constexpr int order = 2 * halfBandCoefficients + 1;
    // Elliptic half-band design: kk is the squared tangent of 40.5 degrees, about 0.73, which
    // leads to q of about 0.047. With q that small the two series below shrink so fast that they
    // end after about ten terms.
    const double kk = std::pow (std::tan ((1.0 - 2.0 * 0.05) * pi / 4.0), 2.0);
    const double r = std::pow (1.0 - kk * kk, 0.25);
    const double e = 0.5 * (1.0 - r) / (1.0 + r);
    const double e4 = std::pow (e, 4.0);
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    std::array<float, halfBandCoefficients> result{};
    for (int i = 0; i < halfBandCoefficients; ++i)
    {
        const double c = i + 1;
        double num = 0.0;
        for (int j = 0; j < 64; ++j)
        {
            const double term = ((j % 2) != 0 ? -1.0 : 1.0) * std::pow (q, (double)(j * (j + 1))) *
                                std::sin ((2 * j + 1) * c * pi / order);
            num += term;
            if (std::abs (term) <= 1.0e-100)
                break;
        }
        num *= std::pow (q, 0.25);
        // Starts at a half because both series leave out a common factor of 2, which cancels in
        // num / den.
        double den = 0.5;
        for (int m = 1; m < 64; ++m)
        {
            const double term = ((m % 2) != 0 ? -1.0 : 1.0) * std::pow (q, (double)(m * m)) *
                                std::cos (2.0 * m * c * pi / order);
            den += term;
            if (std::abs (term) <= 1.0e-100)
                break;
        }
        const double w = (num / den) * (num / den);
        const double x = std::sqrt ((1.0 - w / kk) * (1.0 - w * kk)) / (1.0 + w);
        result[(size_t)i] = (float)((1.0 - x) / (1.0 + x));
    }
    return result;
}

Air::FilterBank::FilterBank() : c (designHalfBand())
{
    reset();
}

void Air::FilterBank::reset() noexcept
{
    for (auto* s : {&exciterState, &highPassState, &lowPassState, &shelfState, &sibilanceState})
        s->reset();
    // The coefficients in c stay as designed; only signal memory and levels are cleared here.
    onePoleState = 0.0f;
    upIn.fill (0.0f);
    upOut.fill (0.0f);
    downIn.fill (0.0f);
    downOut.fill (0.0f);
    bandLevel = meanSquare = 0.0f;
}

Air::Air() : EffectBase ("air")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    addEnabledSwitch();
    addChoice ("Shape", shape, 0, 1);
    addChoice ("Listen", listen, 0, 1);
    addContinuous ("Frequency", frequency, 700.0f, 12000.0f);
    // Q, HighCut and DynThreshold take no range here; updateControl limits the first two where it
    // reads them.
    addValue ("Q", q);
    addContinuous ("Drive", drive, 0.0f, 24.0f);
    addContinuous ("EvenOdd", evenOdd, -1.0f, 1.0f);
    addContinuous ("Density", density, 0.0f, 1.0f);
    addValue ("HighCut", highCut);
    addContinuous ("Harmonics", harmonics, -60.0f, 0.0f);
    addContinuous ("AirFreq", airFreq, 2000.0f, 40000.0f);
    addContinuous ("AirGain", airGain, 0.0f, 15.0f);
    addContinuous ("Dynamics", dynamics, 0.0f, 1.0f);
    addValue ("DynThreshold", dynThreshold);
    addContinuous ("DeEss", deEss, 0.0f, 1.0f);
}

Air::~Air()
{
    // Has to happen in this destructor, as the parameter members are destroyed before the base
    // class destructor runs.
    detachFromState();
}

void Air::prepareEffect (double newRate, int maximumBlockSize)
{
    rate = std::max (newRate, 8000.0);
    coefficient1ms = (float)onePoleCoefficient (0.001, rate);
    coefficient50ms = (float)onePoleCoefficient (0.05, rate);
    coefficient60ms = (float)onePoleCoefficient (0.06, rate);
    coefficient10ms = (float)onePoleCoefficient (0.01, rate);
    coefficient20ms = (float)onePoleCoefficient (0.02, rate);
    // Keeps the corner below half the rate, where the tangent would blow up; at 8000 Hz it becomes
    // 3600 Hz.
    const double sibilanceCorner = std::min (5000.0, 0.45 * rate);
    for (auto& bank : banks)
        bank.sibilanceBand = StateVariableCoefficients::make (std::tan (pi * sibilanceCorner / rate), root2);
    mono.prepare (maximumBlockSize);
}

void Air::resetEffect() noexcept
{
    for (auto& bank : banks)
        bank.reset();
    inputLevel = airLevel = sibilanceLevel = 0.0f;
    // Makes the next sample run updateControl, and firstUpdate then sets the gains directly
    // instead of ramping from old values.
    countdown = 0;
    harmonicGain.step = shelfGain.step = shelfGainRoot.step = 0.0f;
    firstUpdate = true;
}

void Air::processEffect (float* left, float* right, int numSamples) noexcept
{
    // One channel: a copy runs as the right channel so the shared followers see the same level.
    int n = numSamples;
    float* r = mono.rightFor (left, right, n);
    processSamples (left, r, n);
}

void Air::updateControl() noexcept
{
    const float frequencyValue = frequency.skip (controlPeriod);
    const float driveValue = std::clamp (drive.skip (controlPeriod), 0.0f, 24.0f);
    const float evenOddValue = std::clamp (evenOdd.skip (controlPeriod), -1.0f, 1.0f);
    const float densityNow = std::clamp (density.skip (controlPeriod), 0.0f, 1.0f);
    const float harmonicsDb = harmonics.skip (controlPeriod);
    const float airFreqValue = airFreq.skip (controlPeriod);
    const float airGainValue = std::clamp (airGain.skip (controlPeriod), 0.0f, 15.0f);
    const float dynamicsValue = std::clamp (dynamics.skip (controlPeriod), 0.0f, 1.0f);
    const float deEssValue = std::clamp (deEss.skip (controlPeriod), 0.0f, 1.0f);

    const auto warped = [this] (double f)
    { return std::tan (pi * std::clamp (f, 10.0, 0.45 * rate) / rate); };
    const double gF = warped (frequencyValue);
    const double gH = warped (highCut.load (std::memory_order_relaxed));
    const double shelfCorner = std::max ((double)airFreqValue, 10.0);
    const double limitedCorner = std::min (shelfCorner, 0.3 * rate);
    // AirFreq may lie above half the rate, where the tangent is useless, so past 0.3 of the rate
    // the value grows in a straight line. At 48 kHz a corner of 28800 Hz gives tan (0.3 pi) * 2,
    // about 2.75.
    const double gA = std::tan (pi * limitedCorner / rate) * shelfCorner / limitedCorner;
    const double damping = 1.0 / std::clamp ((double)q.load (std::memory_order_relaxed), 0.5, 2.5);
    const auto exciter = StateVariableCoefficients::make (gF, damping);
    const auto highPass = StateVariableCoefficients::make (gF, root2);
    const auto lowPass = StateVariableCoefficients::make (gH, root2);
    const auto shelf = StateVariableCoefficients::make (gA, root2);
    for (auto& bank : banks)
    {
        bank.exciterBand = exciter;
        bank.harmonicsHighPass = highPass;
        bank.harmonicsLowPass = lowPass;
        bank.shelfBand = shelf;
        bank.onePoleG = (float)(gA / (1.0 + gA));
    }

    driveGain = std::pow (10.0f, driveValue / 20.0f);
    densityValue = densityNow;
    mixValue = (evenOddValue + 1.0f) * 0.5f;
    // The bottom of the range switches the harmonics fully off rather than leaving them at -60 dB.
    const float harmonicTarget = harmonicsDb <= -59.9f ? 0.0f : std::pow (10.0f, harmonicsDb / 20.0f);

    float shelfDb = airGainValue;
    // The level test keeps log10 away from zero; near silence the full AirGain applies. Dynamics
    // at 0 also bypasses the de-essing, which lives inside this branch.
    if (dynamicsValue > 0.0f && inputLevel > 1.0e-7f)
    {
        const float in = 20.0f * std::log10 (inputLevel);
        const float over = std::max (0.0f, 20.0f * std::log10 (std::max (airLevel, 1.0e-7f)) - in -
                                               dynThreshold.load (std::memory_order_relaxed));
        const float reduced = std::max (0.0f, shelfDb - over * 0.6666666f);
        // Rises from 0 with sibilance 15 dB below the input to 1 at 5 dB below, then is smoothed.
        // Example: 12 dB of gain with over = 6 is reduced to 8; sibilance 10 dB below gives sm =
        // 0.5, so DeEss at 1 leaves 4; Dynamics at 0.5 goes halfway, to 8 dB. The result cannot
        // drop below 0 dB.
        const float s = std::clamp (
            (20.0f * std::log10 (std::max (sibilanceLevel, 1.0e-7f)) - in + 15.0f) / 10.0f, 0.0f, 1.0f);
        const float sm = s * s * (3.0f - 2.0f * s);
        shelfDb = shelfDb + dynamicsValue * ((1.0f - sm * deEssValue) * reduced - shelfDb);
    }
    const float z = std::pow (10.0f, shelfDb / 20.0f);
    currentShelfGainDb = shelfDb;

    const auto rampTo = [this] (Ramp& ramp, float target)
    {
        if (firstUpdate)
        {
            ramp.current = target;
            ramp.step = 0.0f;
        }
        else
        {
            // Starts from the value actually reached, so rounding in the per-sample steps does not
            // build up over periods.
            ramp.step = (target - ramp.current) / (float)controlPeriod;
        }
    };
    rampTo (harmonicGain, harmonicTarget);
    rampTo (shelfGain, z);
    rampTo (shelfGainRoot, std::sqrt (z));
    firstUpdate = false;
}

float Air::generateHarmonics (FilterBank& bank, float x) noexcept
{
    const float h1 = bank.exciterState.process (bank.exciterBand, x).high;
    const float magnitude = std::abs (h1);
    bank.bandLevel +=
        (magnitude - bank.bandLevel) * (magnitude > bank.bandLevel ? coefficient1ms : coefficient50ms);
    // Brings the band to roughly unit level so that the harmonic mix depends little on how loud
    // the input is; the level is put back after shaping. The small constant avoids 0 / 0 in
    // silence.
    const float n = h1 / (bank.bandLevel + 1.0e-6f);

    const float u0 = allpassChain (bank.c, bank.upIn, bank.upOut, 0, n);
    const float u1 = allpassChain (bank.c, bank.upIn, bank.upOut, 1, n);
    const auto shapeOne = [&bank, this] (float u)
    {
        // The cubic below grows quickly outside this range: u = 2 would give 26.
        const float v = std::clamp (u, -1.0f, 1.0f);
        // Subtracting the running mean removes the offset that squaring creates. A full-scale sine
        // has a mean square of 0.5, so even becomes 2 v^2 - 1, its second harmonic, while odd is
        // its third. The state is shared, so u0 must be shaped before u1.
        bank.meanSquare += (v * v - bank.meanSquare) * coefficient20ms;
        const float even = 2.0f * (v * v - bank.meanSquare);
        const float odd = 4.0f * v * v * v - 3.0f * v;
        return even + (odd - even) * mixValue;
    };
    const float shaped0 = shapeOne (u0);
    const float shaped1 = shapeOne (u1);
    // The chains are crossed on purpose: u0 came through chain 0 and returns through chain 1, and
    // u1 the reverse. Both halves therefore carry the same delay and add in phase, and 0.5
    // restores the level.
    float y = (allpassChain (bank.c, bank.downIn, bank.downOut, 1, shaped0) +
               allpassChain (bank.c, bank.downIn, bank.downOut, 0, shaped1)) *
              0.5f;

    float a = bank.bandLevel * driveGain;
    // Density compresses only what lies above 1: a level of 4 becomes 2 at density 0.5 and 1 at
    // density 1.
    if (a > 1.0f)
        a = std::pow (a, 1.0f - densityValue);
    y *= a;
    y = bank.highPassState.process (bank.harmonicsHighPass, y).high;
    return bank.lowPassState.process (bank.harmonicsLowPass, y).low;
}

void Air::processSamples (float* left, float* right, int numSamples) noexcept
{
    const int shapeNow = shape.load (std::memory_order_relaxed);
    const bool addedOnly = listen.load (std::memory_order_relaxed) == 1;
    float* channels[2] = {left, right};

    for (int i = 0; i < numSamples; ++i)
    {
        // The countdown carries over between calls, so the control rate does not depend on block
        // size.
        if (countdown == 0)
        {
            updateControl();
            countdown = controlPeriod;
        }
        --countdown;

        float largestX = 0.0f, largestAir = 0.0f, largestSibilance = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& bank = banks[(size_t)ch];
            const float x = channels[ch][i];
            const float harm = generateHarmonics (bank, x);

            // Runs for both shapes because its high output also feeds the airLevel follower.
            const auto s4 = bank.shelfState.process (bank.shelfBand, x);
            // The output must be taken before the state moves; both lines use the same difference
            // from the old state.
            const float lp = bank.onePoleState + (x - bank.onePoleState) * bank.onePoleG;
            bank.onePoleState += 2.0f * (x - bank.onePoleState) * bank.onePoleG;

            // d is only the change to x: at a shelf gain of 1 each shelf term is zero and just the
            // harmonics remain. At 12 dB the high part is scaled by about 2.98 and the band part
            // by about 0.995 * root2.
            float d = shapeNow == 0 ? (shelfGain.current - 1.0f) * s4.high +
                                          (shelfGainRoot.current - 1.0f) * root2 * s4.band
                                    : (shelfGain.current - 1.0f) * (x - lp);
            d += harm * harmonicGain.current;
            const float h5 = bank.sibilanceState.process (bank.sibilanceBand, x).high;
            channels[ch][i] = addedOnly ? d : x + d;

            // Taking the louder channel keeps the stereo image steady when the shelf gain is
            // reduced.
            largestX = std::max (largestX, std::abs (x));
            largestAir = std::max (largestAir, std::abs (s4.high));
            largestSibilance = std::max (largestSibilance, std::abs (h5));
        }

        airLevel += (largestAir - airLevel) * (largestAir > airLevel ? coefficient1ms : coefficient60ms);
        sibilanceLevel += (largestSibilance - sibilanceLevel) *
                          (largestSibilance > sibilanceLevel ? coefficient1ms : coefficient60ms);
        inputLevel += (largestX - inputLevel) * (largestX > inputLevel ? coefficient10ms : coefficient60ms);
        // Stepping after use means the target is reached just as the next updateControl runs.
        harmonicGain.current += harmonicGain.step;
        shelfGain.current += shelfGain.step;
        shelfGainRoot.current += shelfGainRoot.step;
    }
}
} // namespace qs::dsp
