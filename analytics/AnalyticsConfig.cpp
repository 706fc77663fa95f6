#include "AnalyticsConfig.h"

AnalyticsConfig AnalyticsConfig::withProperty (AnalyticsPropertyId id, const juce::var& value) const
{
    auto copy = *this;

    if (auto* field = copy.getField (id))
        *field = value;

    copy.properties.emplace_back (static_cast<int> (id), value.toString());
    return copy;
}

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
