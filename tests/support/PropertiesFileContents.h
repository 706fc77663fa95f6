#pragma once

#include <juce_core/juce_core.h>

#include <map>

/*
    The values of a settings file in the framework's XML properties format, read and written
    directly, as another program (or the user) would see them on disk.
*/
namespace dorvane::test
{
using PropertyValues = std::map<juce::String, juce::String>;

/** The values the file holds; empty when it is missing or not in that format. */
PropertyValues readPropertiesFile (const juce::File& file);

/** Writes a file holding exactly these values (its folder is made when missing). */
[[nodiscard]] bool writePropertiesFile (const juce::File& file, const PropertyValues& values);
} // namespace dorvane::test
