#pragma once

#include <vector>

namespace qs::dsp::pitchshift
{
// Lowers one channel by a fixed ratio (0.5 one octave, 0.25 two): two heads read a ring at the
// ratio and take turns; at each turn the head about to fade in is re-placed just behind the input
// at the lag that best continues what the playing head reads (a decimated coarse search, then a
// fine one), and the two cross-fade over the period with a raised-cosine law.
class OctaveDownVoice
{
public:
    void prepare (double sampleRate);
    // Clamped to 0.01..0.99; sets the period between turns.
    void setRate (double ratio) noexcept;
    void reset() noexcept;
    float processSample (float x) noexcept;

    int getPeriod() const noexcept { return period; }
    double getRate() const noexcept { return rate; }

private:
    void choosePosition() noexcept;
    float read (double q) const noexcept;

    std::vector<float> ring;
    int size = 0, mask = 0;
    int writeIndex = 0;
    double heads[2] = {0.0, 0.0};
    int current = 0, count = 0;
    double rate = 0.5;
    int basePeriod = 0, period = 1;
    float inverseTwoL = 0.5f;
    int minimumLag = 2, decimation = 16, coarseLags = 0, referenceBlocks = 0, fineLength = 0;
    std::vector<float> referenceSums, candidateSums, scores, fineReference, fineCandidates, fineErrors;
};
} // namespace qs::dsp::pitchshift
