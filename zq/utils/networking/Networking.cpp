/*
 * Passes the reachability calls to one ReachabilityProbe shared by the whole process, so its
 * address and cached answer serve every caller.
 */
#include "Networking.h"

#include "ReachabilityProbe.h"

#include <zq/settings/AppSettings.h>

namespace zq::Utils
{
namespace
{
ReachabilityProbe& getProcessProbe()
{
    // Built on the first call, and only once even when several threads arrive together.
    static ReachabilityProbe probe (juce::URL (Settings::getDefaultServiceAddress (Settings::ServiceAddress::reachabilityProbe)));
    return probe;
}
} // namespace

bool Networking::isInternetAvailable (bool force)
{
    return getProcessProbe().isAvailable (force);
}

void Networking::configure (const Settings::AppSettings& settings)
{
    getProcessProbe().setAddress (juce::URL (settings.getServiceAddress (Settings::ServiceAddress::reachabilityProbe)));
}
} // namespace zq::Utils
