/*
 * Makes changed copies of an analytics configuration, leaving the original record as it was. One
 * form is told which member to write, the other finds it from the property id through getField.
 * Both store the value as text and append to the ordered list, where an earlier pair with the same
 * id stays.
 */
#include "AnalyticsConfig.h"

AnalyticsConfig withProperty (AnalyticsConfig config, AnalyticsConfigField field, const juce::String& value, AnalyticsPropertyId id)
{
    if (field != nullptr)
        config.*field = value;

    if (static_cast<int> (id) != 0)
        config.properties.emplace_back (static_cast<int> (id), value);

    return config;
}

AnalyticsConfig AnalyticsConfig::withProperty (AnalyticsPropertyId id, const juce::var& value) const
{
    auto copy = *this;
    const auto text = value.toString();

    // An id without a field, such as PropertyTime, changes no member but still reaches the list
    // below.
    if (auto* field = copy.getField (id))
        *field = text;

    if (static_cast<int> (id) != 0)
        copy.properties.emplace_back (static_cast<int> (id), text);

    return copy;
}

// The pointer leads into this record and is valid only while the record lives.
juce::var* AnalyticsConfig::getField (AnalyticsPropertyId id)
{
    switch (id)
    {
        case PropertyProductId: return &productId;
        case PropertyUserId: return &userId;
        case PropertyEmail: return &email;
        case PropertyAppVersion: return &appVersion;
        case PropertyDeviceId: return &deviceId;
        case PropertyLanguage: return &language;
        case PropertyPreferredLanguage: return &preferredLanguage;
        case PropertyRegion: return &region;
        case PropertyPlatform: return &platform;
        case PropertyOsName: return &osName;
        case PropertyOsVersion: return &osVersion;
        case PropertyDeviceManufacturer: return &deviceManufacturer;
        case PropertyDeviceModel: return &deviceModel;
        case PropertyTrackerName: return &trackerName;
        case PropertyTime:
        case PropertyUserProperties:
        case PropertyEventProperties:
        default: return nullptr;
    }
}
