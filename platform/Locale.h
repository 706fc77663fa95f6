#pragma once

/*
    Locale: the user's language and country, as two-letter codes for the server.

    On Linux they come from the POSIX locale of the process environment: the first non-empty of
    LC_ALL, LC_MESSAGES and LANG, in the form language[_territory][.codeset][@modifier]. "C",
    "POSIX" and values that do not have that form give the fallbacks "en" and "US"; a value
    without a territory gives its language and the country "US".
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** The user's language as a lower-case ISO 639 code, "en" when unknown. */
juce::String getUserLanguageCode();

/** The user's country as an upper-case ISO 3166 code, "US" when unknown. */
juce::String getUserCountryCode();
} // namespace platform
