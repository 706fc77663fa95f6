#pragma once

#include "AnalyticsConfig.h"

/** The numbered analytics events; getEventName gives their wire names. */
enum AnalyticsEventType : int
{
    EventBuildConfig = 0,
    EventAudioDevice = 2,
    EventException = 3,
    EventExceptionOther = 4,
    EventDailyOpen = 5,
    EventProjectLoad = 7,
    EventProjectSave = 8,
    EventImportSampler = 9,
    EventSoundDownload = 10,
    EventPlugins = 11,
    EventRecording = 12,
    EventAccount = 13,
    EventLibrary = 14,
    EventSounds = 15,
    EventSplitter = 16,
    EventZintara = 17,
    EventRevisionNew = 18,
    EventRevisionFork = 19,
    EventUserVariantFlag = 21,
    EventInstallNormal = 22,
    EventInstallEarlyAccess = 23,
    EventInstallRollback = 24
};

/** The event's wire name; empty for a number without one. */
[[nodiscard]] juce::String getEventName (AnalyticsEventType type);

/** The property's wire name for the service of the kind (Amplitude below 2, GA4 otherwise); empty for ids without one. */
[[nodiscard]] juce::String getPropertyName (AnalyticsPropertyId id, TrackerKind kind);
