#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace zq::Features::Download
{
/**
    Which hosts a sign-in page may visit: the sign-in provider hosts over https, with the host of
    an address read as a browser reads it, so that a provider's name elsewhere in an address
    proves nothing.
*/
class SignInHostPolicy
{
public:
    /**
        The host of an address as a browser reads it, lower case: what follows "://" up to the
        first "/", "\\", "?", "#" or ":". Empty when there is none, when user credentials come
        before it, or when it holds anything but letters, digits, dots and hyphens.
    */
    [[nodiscard]] static juce::String getAddressHost (const juce::String& address);

    /** True for an https address on one of the sign-in provider hosts (kSignInProviderHosts). */
    [[nodiscard]] static bool isAllowedSignInHost (const juce::String& address);

    /**
        True for an https address whose host is one of these provider hosts, or lies below one
        (a dot before it); a provider that stops before the top-level domain takes one. Empty
        entries match nothing.
    */
    [[nodiscard]] static bool isAllowedSignInHost (const juce::String& address, const std::vector<std::string>& providerHosts);
};
} // namespace zq::Features::Download
