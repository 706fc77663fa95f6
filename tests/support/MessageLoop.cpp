/*
 * Runs JUCE's dispatch loop in short slices, so that a test on the message thread can wait while
 * messages are still handled.
 */
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace dorvane::test
{
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    // The condition is checked before any dispatching, so one that already holds returns true
    // without handling a message.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void deliverPostedMessages()
{
    // Posted messages are delivered in order, so once this marker has run, those posted before it
    // have run too. The lambda shares ownership of the flag.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });

    while (! delivered->load())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace dorvane::test
