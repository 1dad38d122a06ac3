/*
 * Filters audio through a high and low section pair and a mid peak, both held in sections and
 * sharing one Q. Five smoothed parameters feed the designs: processEffect advances them by chunk,
 * processSample by single samples. For a stretch in which nothing moves, beginSteadyRun sets the
 * design once from the current values. prepare must come first, because it sizes the sections.
 */
#include "dsp/dynamics_eq/HpLpFilter.h"

#include "core/SampleGuards.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
void setRange (qs::core::SmoothedParameterValue& r, float lo, float hi)
{
    r.rangeMin = lo;
    r.rangeMax = hi;
}
} // namespace

HpLpFilter::HpLpFilter()
{
    guardsNonFinite = true;
    meteringEnabled.store (true);
    setRange (hpfFreq, 20.0f, 20000.0f);
    setRange (lpfFreq, 20.0f, 20000.0f);
    setRange (filterQ, 0.5f, 10.0f);
    setRange (midFreq, 20.0f, 20000.0f);
    setRange (midGain, -18.0f, 18.0f);

    addContinuous ("HPFFreq", hpfFreq);
    addContinuous ("LPFFreq", lpfFreq);
    addContinuous ("FilterQ", filterQ);
    addEnabledSwitch();
    addContinuous ("MidFreq", midFreq);
    addContinuous ("MidGain", midGain);
}

HpLpFilter::~HpLpFilter() = default;

void HpLpFilter::prepare (double rate, int maximumBlockSize, int numChannels)
{
    // prepareEffect sizes the sections from channelCount, so it is set before the base class
    // prepares. A request for 0 channels gives 1.
    channelCount = std::clamp (numChannels, 1, ToneFilterSections::maxChannels);
    EffectBase::prepare (rate, maximumBlockSize);
}

void HpLpFilter::prepareEffect (double rate, int maximumBlockSize)
{
    const float q = filterQ.applyModulation (filterQ.target);
    sections.prepare (rate, maximumBlockSize, channelCount);
    sections.setHighLow (hpfFreq.applyModulation (hpfFreq.target), lpfFreq.applyModulation (lpfFreq.target),
                         q);
    sections.setMidPeak (midFreq.applyModulation (midFreq.target), q,
                         midGain.applyModulation (midGain.target));
}

void HpLpFilter::resetEffect() noexcept
{
    sections.reset();
    // Only the parameter values jump here; the sections get a matching design at the next
    // processing call or in beginSteadyRun.
    for (auto* r : {&hpfFreq, &lpfFreq, &filterQ, &midFreq, &midGain})
        r->snapToTarget();
}

bool HpLpFilter::anyReaderMoving() const noexcept
{
    return hpfFreq.isMoving() || lpfFreq.isMoving() || filterQ.isMoving() || midFreq.isMoving() ||
           midGain.isMoving();
}

void HpLpFilter::processEffect (float* left, float* right, int n) noexcept
{
    const int numChannels = right != nullptr ? 2 : 1;
    zeroNonFinite (left, n);
    if (right != nullptr)
        zeroNonFinite (right, n);

    // While a parameter moves, the block is cut up so that the design follows it in small steps,
    // and the last chunk takes what is left. With all five at rest, one design serves the whole
    // block.
    const int chunk = anyReaderMoving() ? chunkWhileMoving : n;
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        const float fHP = hpfFreq.skip (m);
        const float fLP = lpfFreq.skip (m);
        const float q = filterQ.skip (m);
        sections.setHighLow (fHP, fLP, q);
        const float gain = midGain.skip (m);
        const float frequency = midFreq.skip (m);
        sections.setMidPeak (frequency, q, gain);
        float* chunkChannels[] = {left + start, right != nullptr ? right + start : nullptr};
        sections.processChunk (chunkChannels, numChannels, m);
    }
}

float HpLpFilter::processSample (float x) noexcept
{
    if (!enableFade.enabled.load (std::memory_order_relaxed))
        return x;
    // Answered before the sections see the sample, because a NaN in their feedback would stay
    // there. The parameters do not advance for such a sample.
    if (isNonFinite (x))
        return 0.0f;
    const float fHP = hpfFreq.getNextValue();
    const float fLP = lpfFreq.getNextValue();
    const float q = filterQ.getNextValue();
    sections.setHighLow (fHP, fLP, q);
    const float gain = midGain.getNextValue();
    sections.setMidPeak (midFreq.getNextValue(), q, gain);
    return sections.processSample (x);
}

bool HpLpFilter::beginSteadyRun() noexcept
{
    // One unsteady parameter is enough to refuse, since a design made from current values holds
    // only while none of them changes.
    if (!(hpfFreq.isSteady() && lpfFreq.isSteady() && filterQ.isSteady() && midFreq.isSteady() &&
          midGain.isSteady()))
        return false;
    // A reset snaps the readers without a new design; the setters return at once when unchanged.
    const float q = filterQ.getCurrentValue();
    sections.setHighLow (hpfFreq.getCurrentValue(), lpfFreq.getCurrentValue(), q);
    sections.setMidPeak (midFreq.getCurrentValue(), q, midGain.getCurrentValue());
    return true;
}
} // namespace qs::dsp
