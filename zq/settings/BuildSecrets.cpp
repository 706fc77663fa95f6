/*
 * Looks up a build secret by exact, case-sensitive name; the first match wins and an unknown name
 * gives empty text.
 */
#include "BuildSecrets.h"

namespace zq::Settings::BuildSecrets
{
juce::String get (const juce::String& name)
{
    for (const auto& entry : getEntries())
        if (name == entry.name)
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (entry.bytes.data()),
                                           static_cast<int> (entry.bytes.size()));

    return {};
}
} // namespace zq::Settings::BuildSecrets
