#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zq::VQAPI
{
/** What the sound-bank coordinator reads of the inventory document; shared read-only once made. */
struct SoundbankInventory
{
    /** Slugs of the entries that are not deprecated. */
    std::set<std::string> activeSlugs;

    /** Deprecated entries by slug, each with its whole JSON object. */
    std::map<std::string, juce::var> deprecatedSoundbanks;

    /** A filter's title under its own slug and under the slug of each of its subfilters. */
    std::map<std::string, std::string> filterTitles;

    /** Sound-bank slug by MIDI program number; index 128 holds the entry named -1. */
    std::vector<std::string> programChangeSoundbanks;

    /** Set when a document was parsed into this object. */
    bool loaded = false;

    /** Fills this inventory from a parsed inventory document. */
    void fromJson (const juce::var& document);

    /** For an object its "slug" as text (empty when absent); for any other value its text. */
    [[nodiscard]] static juce::String getSlug (const juce::var& value);

    /** False for a void value, else "isDeprecated" read as a boolean (false when absent). */
    [[nodiscard]] static bool isDeprecated (const juce::var& value);

    /** A copy of the value when it is an object whose "slug" is a non-empty text, else void. */
    [[nodiscard]] static juce::var soundbankOrVoid (const juce::var& value);
};
} // namespace zq::VQAPI
