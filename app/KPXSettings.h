#pragma once

#include <zq/settings/AppSettings.h>

/**
    Dorvane's settings object: the process-wide instance of the shared settings store.
    Created once at start-up with KPXSettings::create; the framework deletes it at its shutdown.
*/
class KPXSettings : public zq::Settings::AppSettings
{
public:
    ~KPXSettings() override;

    /** The instance, made and opened on the first call; later calls return it unchanged. */
    static KPXSettings* create (const juce::String& productCode,
                                const juce::String& applicationName,
                                const juce::String& version,
                                const juce::String& subFolder);

    /** The instance, or null before create and after the framework's shutdown. */
    static KPXSettings* getInstance() noexcept { return instance; }

private:
    using zq::Settings::AppSettings::AppSettings;

    static inline KPXSettings* instance = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPXSettings)
};
