/*
 * Turns the parsed inventory document into lookup tables for slugs, filter titles and program
 * numbers. Absent or wrongly typed parts read as empty lists or void values, so they leave their
 * table unfilled instead of failing. fromJson adds to what is there and therefore expects a fresh
 * object.
 */
#include "SoundbankInventory.h"

#include <cstdlib>

namespace zq::VQAPI
{
namespace
{
const juce::Array<juce::var> noElements;

// The result refers to an array that the document itself keeps alive, so it stays valid after the
// temporary var passed in is gone.
const juce::Array<juce::var>& elementsOf (const juce::var& value)
{
    const auto* array = value.getArray();
    return array != nullptr ? *array : noElements;
}

std::string toStd (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

juce::String SoundbankInventory::getSlug (const juce::var& value)
{
    if (value.isObject())
        return value.getProperty ("slug", {}).toString();

    return value.toString();
}

bool SoundbankInventory::isDeprecated (const juce::var& value)
{
    if (value.isVoid())
        return false;

    return static_cast<bool> (value.getProperty ("isDeprecated", false));
}

juce::var SoundbankInventory::soundbankOrVoid (const juce::var& value)
{
    if (! value.isObject())
        return {};

    const auto slug = value.getProperty ("slug", {});

    if (! slug.isString() || slug.toString().isEmpty())
        return {};

    return value.clone();
}

void SoundbankInventory::fromJson (const juce::var& document)
{
    for (const auto& element : elementsOf (document.getProperty ("soundbanks", {})))
    {
        const auto slug = getSlug (element);

        if (slug.isEmpty())
            continue;

        // A bare text entry has no properties and so counts as active.
        if (isDeprecated (element))
            deprecatedSoundbanks[toStd (slug)] = soundbankOrVoid (element);
        else
            activeSlugs.insert (toStd (slug));
    }

    const auto& categories = elementsOf (document.getProperty ("categories", {}));

    if (! categories.isEmpty())
    {
        // Only the first category is read. A subfilter is filed under its parent's title, not its
        // own.
        for (const auto& filter : elementsOf (categories.getReference (0).getProperty ("filters", {})))
        {
            const auto title = filter.getProperty ("title", {}).toString();
            const auto slug = filter.getProperty ("slug", {}).toString();

            if (title.isEmpty() || slug.isEmpty())
                continue;

            filterTitles[toStd (slug)] = toStd (title);

            for (const auto& subfilter : elementsOf (filter.getProperty ("subfilters", {})))
            {
                const auto subSlug = subfilter.getProperty ("slug", {});

                if (subSlug.isString() && subSlug.toString().isNotEmpty())
                    filterTitles[toStd (subSlug.toString())] = toStd (title);
            }
        }
    }

    if (auto* table = document.getProperty ("programChangeToSoundbank", {}).getDynamicObject())
    {
        for (const auto& member : table->getProperties())
        {
            const auto number = std::atoi (member.name.toString().toRawUTF8());
            const auto count = static_cast<int> (programChangeSoundbanks.size());
            // Keys must come in the order 0 to 127 and then -1, so that the position equals the
            // program number. With keys 0, 1, 3 the third meets a count of 2, and the whole table
            // is dropped; a table that merely ends early is kept.
            const auto accepted = member.value.isObject()
                                  && ((number == count && number <= 127) || (number == -1 && count == 128));

            if (! accepted)
            {
                programChangeSoundbanks.clear();
                break;
            }

            programChangeSoundbanks.push_back (toStd (member.value.getProperty ("soundbank", {}).toString()));
        }
    }

    loaded = true;
}
} // namespace zq::VQAPI
