#pragma once

#include <juce_core/juce_core.h>

namespace zq::Settings
{
/**
    The addresses of the maker's services and of the analytics collectors.

    Each one is a setting of the settings file whose key is given by getServiceAddressKey; when
    the file has none, the production address applies. A local run and the tests point them at
    stand-in services on 127.0.0.1.
*/
enum class ServiceAddress
{
    platformApi, ///< base address of the platform's REST API
    platformTestApi, ///< base address of the platform's test REST API
    accounts, ///< base address of the OAuth 2 accounts server
    accountsTest, ///< base address of the test accounts server
    versionsApi, ///< base address of the versions web API
    reachabilityProbe, ///< the platform's public web site, asked whether the internet is there
    changelogPage, ///< the release-notes page of the static web host
    contentApi, ///< base address of the content delivery API's spaces
    amplitudeBatch, ///< the Amplitude HTTP API batch endpoint
    ga4Collect, ///< the Google Analytics 4 Measurement Protocol collection endpoint
    makerWebSite ///< the maker's web site, home of the product pages
};

/** The settings key that holds an address. */
[[nodiscard]] juce::String getServiceAddressKey (ServiceAddress address);

/** The production address, used when the settings hold none. */
[[nodiscard]] juce::String getDefaultServiceAddress (ServiceAddress address);
} // namespace zq::Settings
