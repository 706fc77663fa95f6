/*
 * Decides by text rules which addresses may be fetched, and turns a redirect's location into an
 * absolute address. The checks build on getScheme, which returns lower case, so the comparisons
 * hold for "HTTPS:" too. A relative location has no scheme and would be refused by
 * isRedirectAllowed, so it has to go through resolveLocation first.
 */
#include "DownloadAddressPolicy.h"

namespace zq::Features::Download
{
juce::String DownloadAddressPolicy::getScheme (const juce::String& address)
{
    const auto colon = address.indexOfChar (':');

    // Covers both no colon (-1) and a leading colon (0).
    if (colon <= 0)
        return {};

    const auto scheme = address.substring (0, colon);

    // A colon further on does not make a scheme: in "files/a:b" the text before it holds a "/", so
    // the result is empty and resolveLocation treats the address as relative.
    if (! juce::CharacterFunctions::isLetter (scheme[0])
        || ! scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
        return {};

    return scheme.toLowerCase();
}

bool DownloadAddressPolicy::isFetchable (const juce::String& address)
{
    const auto scheme = getScheme (address);

    if (scheme != "http" && scheme != "https")
        return false;

    // "scheme://host..." with a host that is not empty.
    const auto rest = address.substring (scheme.length() + 1);
    return rest.startsWith ("//") && rest.substring (2).upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false).isNotEmpty();
}

bool DownloadAddressPolicy::isAllowedInstallerAddress (const juce::URL& address)
{
    const auto text = address.toString (true);

    if (! isFetchable (text))
        return false;

    const auto scheme = getScheme (text);

    if (scheme == "https")
        return true;

    // Local runs and tests serve installers from this machine. The host is read here, since the
    // framework's domain of a bracketed IPv6 address ends at its first colon.
    const auto authority = text.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto host = authority.startsWithChar ('[') ? authority.upToFirstOccurrenceOf ("]", true, false)
                                                     : authority.upToFirstOccurrenceOf (":", false, false);

    return scheme == "http" && (host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]");
}

bool DownloadAddressPolicy::isRedirectAllowed (const juce::String& from, const juce::String& to)
{
    if (! isFetchable (to))
        return false;

    return getScheme (from) != "https" || getScheme (to) == "https";
}

juce::String DownloadAddressPolicy::resolveLocation (const juce::String& base, const juce::String& location)
{
    const auto target = location.trim();

    if (getScheme (target).isNotEmpty())
        return target;

    const auto scheme = getScheme (base);

    if (target.startsWith ("//"))
        return scheme + ":" + target;

    // "scheme://authority" of the base, then its path without query and fragment.
    const auto afterScheme = base.substring (scheme.length() + 3);
    const auto authorityLength = afterScheme.indexOfAnyOf ("/?#");
    const auto authority = authorityLength < 0 ? afterScheme : afterScheme.substring (0, authorityLength);
    const auto origin = scheme + "://" + authority;

    if (target.startsWith ("/"))
        return origin + target;

    auto path = authorityLength < 0 ? juce::String ("/") : afterScheme.substring (authorityLength);
    path = path.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);

    if (target.startsWith ("?"))
        return origin + path + target;

    if (! path.startsWith ("/"))
        path = "/" + path;

    // The last path segment is replaced: "/a/b" with target "c" gives "/a/c".
    return origin + path.upToLastOccurrenceOf ("/", true, false) + target;
}
} // namespace zq::Features::Download
