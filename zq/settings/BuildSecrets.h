#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The secrets of the build: OAuth client secrets, service keys and tokens.

    Their values come from the build configuration (cmake/Secrets.cmake), never from the source,
    and are empty unless the build was given them. A setting of the same name overrides the
    built-in value (AppSettings::getSecret); that is where a local run or a test puts its own.
*/
namespace zq::Settings::BuildSecrets
{
/** One secret of the build. */
struct Entry
{
    const char* name;
    std::vector<unsigned char> bytes;
};

/** Every secret the build knows, in the build configuration's order (generated). */
const std::vector<Entry>& getEntries();

/** The built-in value of a secret, or an empty text when the build has none by that name. */
[[nodiscard]] juce::String get (const juce::String& name);
} // namespace zq::Settings::BuildSecrets
