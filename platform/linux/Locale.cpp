/*
 * Derives the user's language and country codes from the locale environment variables, reading
 * them anew on each call and falling back to en and US.
 */
#include <platform/Locale.h>

#include <cstdlib>
#include <optional>

namespace platform
{
namespace
{
struct LocaleCodes
{
    juce::String language { "en" };
    juce::String country { "US" };
};

bool isAsciiLetters (const juce::String& text, int minLength, int maxLength)
{
    if (text.length() < minLength || text.length() > maxLength)
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }

    return true;
}

juce::String getLocaleVariable()
{
    // The first variable that is set and not empty decides alone: LC_ALL=C yields en and US even
    // when LANG is de_DE.
    for (auto* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* value = std::getenv (name); value != nullptr && *value != 0)
            return juce::String::fromUTF8 (value);

    return {};
}

// language[_territory][.codeset][@modifier]
LocaleCodes parseLocale (const juce::String& locale)
{
    LocaleCodes codes;

    auto name = locale.upToFirstOccurrenceOf ("@", false, false)
                    .upToFirstOccurrenceOf (".", false, false);

    const auto language = name.upToFirstOccurrenceOf ("_", false, false);
    const auto hasTerritory = name.containsChar ('_');
    const auto territory = name.fromFirstOccurrenceOf ("_", false, false);

    // "C" and "POSIX" fail here: one letter, and five.
    if (! isAsciiLetters (language, 2, 3))
        return codes;

    // A malformed territory discards the language too: es_419 gives en and US, not es.
    if (hasTerritory && ! isAsciiLetters (territory, 2, 2))
        return codes;

    codes.language = language.toLowerCase();

    // Without a territory the default country stays: "de" gives de and US, while de_AT.UTF-8 gives
    // de and AT.
    if (hasTerritory)
        codes.country = territory.toUpperCase();

    return codes;
}
} // namespace

juce::String getUserLanguageCode()
{
    return parseLocale (getLocaleVariable()).language;
}

juce::String getUserCountryCode()
{
    return parseLocale (getLocaleVariable()).country;
}
} // namespace platform
