#include "SignInHostPolicy.h"

#include <zq/vqapi/VQAPIConstants.h>

namespace zq::Features::Download
{
namespace
{
/** A top-level domain after a provider name: one label of letters, or "co" / "com" and a country code. */
bool isTopLevelDomain (const juce::String& rest)
{
    const auto labels = juce::StringArray::fromTokens (rest, ".", "");

    for (const auto& label : labels)
        if (label.isEmpty() || ! label.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
            return false;

    if (labels.size() == 1)
        return true;

    return labels.size() == 2 && (labels[0] == "co" || labels[0] == "com") && labels[1].length() == 2;
}
} // namespace

juce::String SignInHostPolicy::getAddressHost (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd <= 0)
        return {};

    // A browser ends the authority at any of these; the framework's URL only at "/" and ":",
    // so "https://evil.example?.facebook.com" would name a provider's host there.
    auto authority = address.substring (schemeEnd + 3);
    const auto authorityEnd = authority.indexOfAnyOf ("/\\?#");

    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);

    if (authority.containsChar ('@'))
        return {};

    const auto host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-"))
        return {};

    return host;
}

bool SignInHostPolicy::isAllowedSignInHost (const juce::String& address)
{
    return isAllowedSignInHost (address, VQAPI::kSignInProviderHosts);
}

bool SignInHostPolicy::isAllowedSignInHost (const juce::String& address, const std::vector<std::string>& providerHosts)
{
    // Only the host of an https address counts: a provider's name in a path or query, or a
    // host that merely begins with a provider's name, proves nothing.
    if (! address.startsWithIgnoreCase ("https://"))
        return false;

    const auto host = getAddressHost (address);

    if (host.isEmpty())
        return false;

    for (const auto& entry : providerHosts)
    {
        const auto provider = juce::String::fromUTF8 (entry.data(), static_cast<int> (entry.size())).toLowerCase();

        // An empty entry would otherwise stand for every host that ends in a dot.
        if (provider.isEmpty())
            continue;

        if (host == provider || host.endsWith ("." + provider))
            return true;

        if (host.startsWith (provider + ".") && isTopLevelDomain (host.substring (provider.length() + 1)))
            return true;
    }

    return false;
}
} // namespace zq::Features::Download
