#pragma once

#include <juce_core/juce_core.h>

/*
    Points a Dorvane settings file at the stand-in services, for running the program by hand:
    every service address setting becomes an address on the stand-in server, and every other
    value in the file stays as it was.
*/
namespace dorvane::test
{
/** Writes the service addresses under baseUrl into the settings file (made when missing). */
[[nodiscard]] bool pointSettingsAtStandIns (const juce::File& settingsFile, const juce::String& baseUrl);
} // namespace dorvane::test
