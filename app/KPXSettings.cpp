/*
 * Holds the single settings object; on destruction the shared pointer is cleared before the save.
 */
#include "KPXSettings.h"

KPXSettings::~KPXSettings()
{
    instance = nullptr;
    saveOnExit();
}

KPXSettings* KPXSettings::create (const juce::String& productCode,
                                  const juce::String& applicationName,
                                  const juce::String& version,
                                  const juce::String& subFolder)
{
    if (instance != nullptr)
        return instance;

    // Stored before the properties are opened, so getInstance() already answers during that call.
    instance = new KPXSettings (productCode, applicationName, version, subFolder);
    instance->initialiseProperties();
    return instance;
}
