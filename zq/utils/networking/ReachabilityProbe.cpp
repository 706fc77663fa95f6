#include "ReachabilityProbe.h"

#include <chrono>

namespace zq::Utils
{
ReachabilityProbe::ReachabilityProbe (juce::URL addressToUse, Clock clockToUse) :
    address (std::move (addressToUse)),
    clock (clockToUse != nullptr ? std::move (clockToUse) : Clock (&ReachabilityProbe::steadyMilliseconds))
{
}

bool ReachabilityProbe::isAvailable (bool force)
{
    const juce::ScopedLock scope (lock);

    if (isProbeDue (clock(), force))
    {
        lastStatusCode = -1;

        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withHttpRequestCmd ("HEAD")
                                 .withConnectionTimeoutMs (connectionTimeoutMs)
                                 .withNumRedirectsToFollow (0)
                                 .withStatusCode (&lastStatusCode);

        // Only the status matters: the stream goes at once, its body is never read.
        address.createInputStream (options).reset();

        // A failed connection may leave the framework's initial value behind: no response.
        if (lastStatusCode < 0)
            lastStatusCode = 0;

        lastProbeTime = clock();
    }

    return lastStatusCode >= 200 && lastStatusCode < 300;
}

bool ReachabilityProbe::isProbeDue (std::int64_t now, bool force) const
{
    if (force || ! lastProbeTime.has_value())
        return true;

    const auto elapsed = now - *lastProbeTime;

    // A monotonic clock never goes back; should one ever seem to, the old answer is not trusted.
    return elapsed < 0 || elapsed >= cacheMilliseconds;
}

void ReachabilityProbe::setAddress (const juce::URL& newAddress)
{
    const juce::ScopedLock scope (lock);

    if (newAddress.toString (true) == address.toString (true))
        return;

    // Copy-constructed, then moved in: the framework's copy assignment of an address copies
    // its empty post data through a null pointer.
    address = juce::URL (newAddress);
    lastProbeTime.reset();
    lastStatusCode = -1;
}

juce::URL ReachabilityProbe::getAddress() const
{
    const juce::ScopedLock scope (lock);
    return address;
}

int ReachabilityProbe::getLastStatusCode() const
{
    const juce::ScopedLock scope (lock);
    return lastStatusCode;
}

std::int64_t ReachabilityProbe::steadyMilliseconds()
{
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds> (sinceOrigin).count();
}
} // namespace zq::Utils
