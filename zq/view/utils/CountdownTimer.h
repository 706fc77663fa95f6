#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace zq::View::Utils
{
/** Counts down from a number of seconds, reporting the fraction left every 50 ms until it reaches 0. */
class CountdownTimer final : private juce::Timer
{
public:
    /** Starts counting at once; onTick receives remaining / total. */
    CountdownTimer (float seconds, std::function<void (float)> onTick);

    ~CountdownTimer() override;

    /** The seconds left. */
    [[nodiscard]] float getRemainingSeconds() const noexcept { return remaining; }

    /** Whether it is still counting. */
    [[nodiscard]] bool isCounting() const noexcept { return isTimerRunning(); }

    /** The period of the reports. */
    static constexpr int intervalMs = 50;

    /** One tick of the countdown (the timer's work). */
    void tick();

private:
    void timerCallback() override { tick(); }

    std::function<void (float)> callback;
    float total = 0.0f;
    float remaining = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CountdownTimer)
};
} // namespace zq::View::Utils
