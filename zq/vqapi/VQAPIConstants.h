#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/*
    Constants that the web-API client, the sign-in flows, the per-product client configuration
    and the application share. Each is one object for the whole program (inline variables),
    built by static initialisation and never assigned to afterwards, so any thread may read
    them without a lock. The client secrets that go with the keys are build configuration
    (zq::Settings::AppSettings::getSecret), never constants.
*/
namespace zq::VQAPI
{
//==============================================================================
// Product codes: what a product presents as its client version ("x-client-version").

/** The Qlb edition. */
inline constexpr const char* kProductCodeQlb = "QLBO100";

/** The Orvix workstation. */
inline constexpr const char* kProductCodeOrvix = "ORVX100";

/** The Lumo workstation. */
inline constexpr const char* kProductCodeLumo = "LUMX100";

/** Dorvane itself. */
inline constexpr const char* kProductCodeDorvane = "KPX100";

/** The plug-ins. */
inline constexpr const char* kProductCodePluginsGwt = "GWT100";
inline constexpr const char* kProductCodePluginsQv = "QV100";

//==============================================================================
// OAuth client keys: what a product presents as its OAuth client id and as "x-client-id".

/** The Qlb edition (kProductCodeQlb). */
inline const std::string kClientKeyQlb = "rixuuxfb_wym";

/** The Orvix workstation (kProductCodeOrvix). */
inline const std::string kClientKeyOrvix = "txztqduc_sguzj";

/** The Lumo workstation (kProductCodeLumo). */
inline const std::string kClientKeyLumo = "qekwwmon_vqdq";

/** Dorvane itself (kProductCodeDorvane). */
inline const std::string kClientKeyDorvane = "kkndwvoe_lyshmsv";

/** The plug-ins (kProductCodePluginsGwt, kProductCodePluginsQv). */
inline const std::string kClientKeyPlugins = "sshxgihu_nhxsgfx";

/** Every other product. */
inline const std::string kClientKeyAssistant = "tjllgaw_xagkdggmy";

//==============================================================================
// Version segments of the platform API's paths, each a child of the API's base address.

/** "me" and "users". */
inline const juce::String kApiVersion1_3 = "v1.3";

/** "soundbanks". */
inline const juce::String kApiVersion4_3 = "v4.3";

/** Not used by this program. */
inline const juce::String kApiVersion4_1 = "v4.1";

/** Not used by this program. */
inline const juce::String kApiVersion7_0 = "v7.0";

//==============================================================================
/**
    The sign-in provider hosts that a sign-in page may visit, in this order: the platform's own
    Apple-ID sign-in host, Apple's ID sign-in host, the platform's accounts host, Facebook's
    domain and Google's accounts host. All but Facebook's stop before the top-level domain.
*/
inline const std::vector<std::string> kSignInProviderHosts {
    "appleid.vantrel",
    "appleid.apple",
    "accounts.vantrel",
    "facebook.com",
    "accounts.google"
};
} // namespace zq::VQAPI
