#pragma once

#include <juce_core/juce_core.h>

namespace zq::Features::Download
{
/**
    Which addresses the download engine fetches and which redirects it follows: only http and
    https, and never from https to anything else (a download that started encrypted stays so).
*/
class DownloadAddressPolicy
{
public:
    /** The most redirects one attempt follows. */
    static constexpr int maxRedirects = 5;

    /** True for an http or https address with a host. */
    [[nodiscard]] static bool isFetchable (const juce::String& address);

    /** True when a redirect from the one address to the other may be followed. */
    [[nodiscard]] static bool isRedirectAllowed (const juce::String& from, const juce::String& to);

    /** The absolute address a Location header names, resolved against the address that sent it. */
    [[nodiscard]] static juce::String resolveLocation (const juce::String& base, const juce::String& location);

    /** True for an address an installer may come from: https, or plain http from this machine only. */
    [[nodiscard]] static bool isAllowedInstallerAddress (const juce::URL& address);

    /** The scheme in lower case ("https"), empty when the address has none. */
    [[nodiscard]] static juce::String getScheme (const juce::String& address);
};
} // namespace zq::Features::Download
