#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Which analytics services receive the events. */
enum TrackerKind : int
{
    AmplitudeByProduct = 0,
    AmplitudeProgram = 1,
    Ga4ByProduct = 2,
    Ga4Program = 3,
    AmplitudeAndGa4 = 4
};

/** The numbered properties of the analytics configuration and of its events. */
enum AnalyticsPropertyId : int
{
    PropertyProductId = 1,
    PropertyUserId = 2,
    PropertyEmail = 3,
    PropertyAppVersion = 6,
    PropertyDeviceId = 7,
    PropertyLanguage = 8,
    PropertyPreferredLanguage = 9,
    PropertyRegion = 10,
    PropertyPlatform = 12,
    PropertyOsName = 13,
    PropertyOsVersion = 14,
    PropertyDeviceManufacturer = 15,
    PropertyDeviceModel = 16,
    PropertyTime = 17,
    PropertyUserProperties = 18,
    PropertyEventProperties = 19,
    PropertyTrackerName = 20
};

/**
    The configuration of the analytics subsystem: which services receive events, the identity
    and device values that go into every payload, and the (property, text) pairs in the order
    they were set. A plain value, copied freely.
*/
struct AnalyticsConfig
{
    juce::var productId;
    juce::var userId;
    juce::var email;
    juce::var deviceId;
    juce::var appVersion;
    juce::var language;
    juce::var preferredLanguage;
    juce::var region;
    juce::var platform;
    juce::var osName;
    juce::var osVersion;
    juce::var trackerName;
    juce::var deviceManufacturer;
    juce::var deviceModel;

    int trackerKind = AmplitudeByProduct;
    std::vector<std::pair<int, juce::String>> properties;

    /** A copy with the property's field set and the pair appended to the list. */
    [[nodiscard]] AnalyticsConfig withProperty (AnalyticsPropertyId id, const juce::var& value) const;

    /** The field that holds a property, or null for an id without one. */
    juce::var* getField (AnalyticsPropertyId id);
};
