#pragma once

#include <juce_core/juce_core.h>

namespace zq::Settings
{
class AppSettings;
}

namespace zq::Utils
{
/**
    The process-wide internet reachability check: a HEAD request to the platform's public web
    site (the setting ServiceAddress::reachabilityProbe), answered from a cache for 15 seconds
    unless forced (see ReachabilityProbe).

    Until configure is called the probe asks the production address. Any thread may call in.
*/
class Networking
{
public:
    /** True when the probe address answered with a 2xx status; see ReachabilityProbe::isAvailable. */
    [[nodiscard]] static bool isInternetAvailable (bool force);

    /** Takes the probe address from the settings; a changed address is probed on the next call. */
    static void configure (const Settings::AppSettings& settings);

private:
    Networking() = delete;
};
} // namespace zq::Utils
