#pragma once

#include <memory>
#include <vector>

namespace qs::gui
{
// EBU R128 loudness of a stereo stream: momentary (400 ms), short-term (3 s) and gated integrated,
// in LUFS; minus infinity before there is anything to measure.
class LoudnessMeter
{
public:
    LoudnessMeter();
    ~LoudnessMeter();

    // Starts a new measurement at the rate (8000 to 768000 Hz, else 48000).
    void prepare (double sampleRate);
    void reset();
    double getSampleRate() const noexcept { return rate; }

    // Adds count stereo frames (at most maxBlock per call are taken; longer runs are split).
    void add (const float* left, const float* right, int count);

    double momentary() const;
    double shortTerm() const;
    double integrated() const;

    static constexpr int maxBlock = 4096;

private:
    struct State; // the library's measurement
    std::unique_ptr<State> state;
    std::vector<float> interleaved;
    double rate = 48000.0;
};
} // namespace qs::gui
