/*
 * Steps the time left down by the nominal 50 ms per tick, not by a measured clock, so late ticks
 * lengthen the countdown.
 */
#include "CountdownTimer.h"

namespace zq::View::Utils
{
CountdownTimer::CountdownTimer (float seconds, std::function<void (float)> onTick) :
    callback (std::move (onTick)),
    total (seconds),
    remaining (seconds)
{
    startTimer (intervalMs);
}

CountdownTimer::~CountdownTimer()
{
    stopTimer();
}

void CountdownTimer::tick()
{
    remaining = juce::jlimit (0.0f, juce::jmax (0.0f, total), remaining - static_cast<float> (intervalMs) / 1000.0f);

    // A residue of float steps counts as the end.
    if (remaining < 1.0e-6f)
        remaining = 0.0f;

    // A total of 2 s reports 0.975 after the first tick; a total of 0 or less reports 0 once and
    // stops.
    if (callback)
        callback (total > 0.0f ? remaining / total : 0.0f);

    if (remaining <= 0.0f)
        stopTimer();
}
} // namespace zq::View::Utils
