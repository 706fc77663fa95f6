#pragma once

#include <juce_core/juce_core.h>

namespace update_test
{
/** A fixture document of this folder's fixtures/ as text. */
inline juce::String loadFixture (const char* name)
{
    return juce::File (DORVANE_UPDATE_FIXTURES).getChildFile (name).loadFileAsString();
}

/** A fixture document parsed. */
inline juce::var loadFixtureDocument (const char* name)
{
    return juce::JSON::parse (loadFixture (name));
}
} // namespace update_test
