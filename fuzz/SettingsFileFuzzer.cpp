// The settings file (XML) read the way the program opens it, every value read back.
#include "FuzzInput.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
juce::File settingsFile;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    settingsFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dorvane-fuzz-settings", ".settings", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The file is the program's own and always valid UTF-8; the framework's XML reader trusts
    // that (a sequence cut short makes it run past the text), so only such files are tried.
    if (dorvane::fuzz::validTextOf (data, size).getNumBytesAsUTF8() != size)
        return 0;

    if (! settingsFile.replaceWithData (data, size))
        __builtin_trap();

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = true;

    juce::PropertiesFile settings (settingsFile, options);

    for (const auto& key : settings.getAllProperties().getAllKeys())
    {
        (void) settings.getIntValue (key);
        (void) settings.getBoolValue (key);
        (void) settings.getDoubleValue (key);
        (void) settings.getXmlValue (key);
    }

    return 0;
}
