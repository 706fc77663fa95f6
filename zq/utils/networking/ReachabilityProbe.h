#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace zq::Utils
{
/**
    Answers whether the internet can be reached by sending a HEAD request to one probe address,
    and keeps the answer for a while so that many callers do not each open a connection.

    A probe counts as reachable when its status code is within 200..299; redirects are not
    followed, so a 3xx answer counts as unreachable. The answer is kept for cacheMilliseconds,
    measured on a monotonic clock: setting the wall clock back cannot keep an old answer alive.

    Threads: any thread may call isAvailable. One lock is held for a whole call, probe included,
    so at most one probe runs at a time and a caller that arrives during a probe takes its
    answer (unless it forces a new one).
*/
class ReachabilityProbe
{
public:
    /** Milliseconds of a monotonic clock (any origin). */
    using Clock = std::function<std::int64_t()>;

    static constexpr int cacheMilliseconds = 15000;
    static constexpr int connectionTimeoutMs = 3000;

    /** A probe of the given address, timed by the given clock (the steady clock when empty). */
    explicit ReachabilityProbe (juce::URL address, Clock clock = {});

    /** True when the last probe's status was 2xx; probes first when forced or the answer is old. */
    [[nodiscard]] bool isAvailable (bool force);

    /** Points the probe at another address; the next call probes whatever the cache says. */
    void setAddress (const juce::URL& newAddress);

    /** The probe address. */
    [[nodiscard]] juce::URL getAddress() const;

    /** The status of the last probe: -1 before the first, 0 when no response arrived. */
    [[nodiscard]] int getLastStatusCode() const;

    /** The monotonic clock the process-wide probe uses: steady-clock milliseconds. */
    [[nodiscard]] static std::int64_t steadyMilliseconds();

private:
    bool isProbeDue (std::int64_t now, bool force) const;

    juce::CriticalSection lock;
    juce::URL address;
    Clock clock;
    int lastStatusCode = -1;
    std::optional<std::int64_t> lastProbeTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReachabilityProbe)
};
} // namespace zq::Utils
