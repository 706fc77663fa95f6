#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Which analytics services receive the events. */
enum TrackerKind : int
{
    AmplitudeByProduct = 0, ///< one Amplitude tracker whose API key is chosen by the product code
    AmplitudeProgram = 1, ///< an Amplitude tracker with the program's own API key
    Ga4ByProduct = 2, ///< one GA4 tracker whose measurement id and secret are chosen by the product code
    Ga4Program = 3, ///< a GA4 tracker with the program's own measurement id and secret
    AmplitudeAndGa4 = 4 ///< two trackers: an AmplitudeProgram one, then a Ga4Program one
};

/** True for the kinds whose tracker talks to Amplitude (0 and 1). */
[[nodiscard]] constexpr bool isAmplitudeKind (int kind) noexcept { return kind == AmplitudeByProduct || kind == AmplitudeProgram; }

/** True for the kinds whose tracker talks to GA4 (2 and 3). */
[[nodiscard]] constexpr bool isGa4Kind (int kind) noexcept { return kind == Ga4ByProduct || kind == Ga4Program; }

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
    they were set. A plain value, copied freely: the controller, the hub, every tracker and
    every asynchronous post keep their own copy.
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

    /** A TrackerKind; 0 in a fresh record. */
    int trackerKind = AmplitudeByProduct;

    /** (property id, text) pairs in the order they were added. */
    std::vector<std::pair<int, juce::String>> properties;

    /** A copy with the property's field set to the value as text and the pair appended to the list. */
    [[nodiscard]] AnalyticsConfig withProperty (AnalyticsPropertyId id, const juce::var& value) const;

    /** The field that holds a property, or null for an id without one. */
    juce::var* getField (AnalyticsPropertyId id);
};

/** A value field of the record, for withProperty. */
using AnalyticsConfigField = juce::var AnalyticsConfig::*;

/**
    The changed copy of a record: the field holds the value as text and, when the id is not 0,
    the pair (id, value) is appended to its properties.
*/
[[nodiscard]] AnalyticsConfig withProperty (AnalyticsConfig config, AnalyticsConfigField field, const juce::String& value, AnalyticsPropertyId id);
