#include "DeferredInstall.h"

DeferredInstall::DeferredInstall (std::function<void()> actionToRun) :
    action (std::move (actionToRun))
{
}

void DeferredInstall::start (int delayMilliseconds, std::function<void()> action)
{
    auto* timer = new DeferredInstall (std::move (action));
    timer->startTimer (juce::jmax (1, delayMilliseconds));
}

void DeferredInstall::timerCallback()
{
    stopTimer();

    // The action may run a modal loop or quit: this timer is gone before it starts.
    auto toRun = std::move (action);
    delete this;

    if (toRun != nullptr)
        toRun();
}
