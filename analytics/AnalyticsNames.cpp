/*
 * Maps event numbers and property ids to the names sent to the services, through two switches that
 * keep no state. An unmapped value gives an empty string, and the trackers drop events whose name
 * is empty, so a new event needs its case here before it can be sent.
 */
#include "AnalyticsNames.h"

juce::String getEventName (AnalyticsEventType type)
{
    switch (type)
    {
        case EventBuildConfig: return "build_config";
        case EventAudioDevice: return "audio_device";
        // Both exception numbers share one wire name, so the name alone does not tell them apart
        // at the service.
        case EventException:
        case EventExceptionOther: return "exception";
        case EventDailyOpen: return "daily_open";
        case EventProjectLoad: return "project_load";
        case EventProjectSave: return "project_save";
        case EventImportSampler: return "vq_import_sampler";
        case EventSoundDownload: return "vq_sound_download";
        case EventPlugins: return "plugins";
        case EventRecording: return "recording";
        case EventAccount: return "vq_account";
        case EventLibrary: return "vq_library";
        case EventSounds: return "vq_sounds";
        case EventSplitter: return "vq_splitter";
        case EventZintara: return "vq_zintara";
        case EventRevisionNew: return "vq_revision_new";
        case EventRevisionFork: return "vq_revision_fork";
        case EventUserVariantFlag: return "userVariantFlag";
        case EventInstallNormal: return "installNormal";
        case EventInstallEarlyAccess: return "installEarlyAccess";
        case EventInstallRollback: return "installRollback";
        // Reached by numbers the enumeration leaves out, such as 1, 6 or 20.
        default: return {};
    }
}

juce::String getPropertyName (AnalyticsPropertyId id, TrackerKind kind)
{
    // The combined kind 4 would get the GA4 names here, so callers pass the single kind of a
    // tracker.
    const auto amplitude = static_cast<int> (kind) < 2;

    switch (id)
    {
        case PropertyProductId: return "product_id";
        case PropertyUserId: return "user_id";
        case PropertyEmail: return "email";
        case PropertyAppVersion: return "app_version";
        case PropertyDeviceId: return "device_id";
        case PropertyLanguage: return "language";
        case PropertyPreferredLanguage: return "preferred_language";
        case PropertyRegion: return "region";
        case PropertyPlatform: return "platform";
        case PropertyOsName: return "os_name";
        case PropertyOsVersion: return "os_version";
        case PropertyDeviceManufacturer: return "device_manufacturer";
        case PropertyDeviceModel: return "device_model";
        // The unit changes with the name: milliseconds for Amplitude, microseconds for GA4. The
        // caller must scale the value to match.
        case PropertyTime: return amplitude ? "time" : "timestamp_micros";
        case PropertyUserProperties: return "user_properties";
        case PropertyEventProperties: return amplitude ? "event_properties" : "params";
        case PropertyTrackerName: return "tracker_name";
        default: return {};
    }
}
