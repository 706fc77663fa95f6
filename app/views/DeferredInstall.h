#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/**
    A one-shot timer that runs an action once, some time later, on the message thread, without
    holding the message thread up in between. It owns itself: it deletes itself when it has run,
    and the framework deletes one still waiting at shutdown, without running it. The action
    carries copies of everything it needs, so it works whatever happened in the meantime.
    Message thread only.
*/
class DeferredInstall final : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    /** Runs the action once, after the delay. */
    static void start (int delayMilliseconds, std::function<void()> action);

private:
    explicit DeferredInstall (std::function<void()> actionToRun);
    void timerCallback() override;

    std::function<void()> action;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeferredInstall)
};
