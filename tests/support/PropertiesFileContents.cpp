/*
 * Reads and writes the XML of a properties file directly, as VALUE elements with a name and a val
 * attribute, without going through a PropertiesFile object.
 */
#include "PropertiesFileContents.h"

namespace dorvane::test
{
PropertyValues readPropertiesFile (const juce::File& file)
{
    PropertyValues values;

    // A file that is missing or does not parse gives no XML and so an empty map. If a name occurs
    // twice, the later element wins.
    if (auto xml = juce::XmlDocument::parse (file))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    return values;
}

bool writePropertiesFile (const juce::File& file, const PropertyValues& values)
{
    juce::XmlElement xml ("PROPERTIES");

    for (const auto& [name, value] : values)
    {
        auto* element = xml.createNewChildElement ("VALUE");
        element->setAttribute ("name", name);
        element->setAttribute ("val", value);
    }

    // Nothing is written when the folder can't be made. A folder that already exists counts as
    // success.
    return file.getParentDirectory().createDirectory() && xml.writeTo (file);
}
} // namespace dorvane::test
