#pragma once

// Measurements on what the loopback device rendered: the loudness, pitch and
// gaps of a channel's samples. Every measurement can be limited to the
// samples [from, to); `to` past the end means up to the end.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Tests/Audio/AudioTestEnvironment.h"

namespace AudioTest
{
// OpenAL Soft dithers its 16-bit output: silence comes out as +-1.
const int kDitherPeak = 2;

const size_t kToEnd = std::numeric_limits<size_t>::max();

// The left channel of interleaved stereo frames.
inline std::vector<int> Left(const std::vector<int16_t>& frames)
{
    std::vector<int> left;
    for (size_t i = 0; i < frames.size(); i += kLoopbackChannels)
        left.push_back(frames[i]);
    return left;
}

inline int Peak(const std::vector<int>& samples, size_t from = 0, size_t to = kToEnd)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); i++)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// Frequency from the sign changes of the samples.
inline double ZeroCrossingFrequency(const std::vector<int>& samples, size_t from = 0, size_t to = kToEnd,
                                    int rate = kLoopbackFrequency)
{
    to = std::min(to, samples.size());
    from = std::min(from, to);
    int crossings = 0;
    for (size_t i = from + 1; i < to; i++)
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            crossings++;
    return crossings / 2.0 / (static_cast<double>(to - from) / rate);
}

// The longest run of samples that are all quieter than `threshold`. A sine
// at a fair level is never near zero for more than a few samples; a gap in
// the data shows as a long run.
inline size_t LongestQuietRun(const std::vector<int>& samples, int threshold, size_t from = 0, size_t to = kToEnd)
{
    size_t longest = 0;
    size_t run = 0;
    for (size_t i = from; i < std::min(to, samples.size()); i++)
    {
        run = std::abs(samples[i]) < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The index of the first sample louder than `threshold`; size() when none.
inline size_t FirstLoud(const std::vector<int>& samples, int threshold, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); i++)
        if (std::abs(samples[i]) > threshold)
            return i;
    return samples.size();
}
} // namespace AudioTest
