#pragma once

#include <zq/features/update/UpdateManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

/** One build's row in the build list: its status, texts and button, and its download reactions. */
class VersionItem : public juce::Component
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;

    explicit VersionItem (const BuildInfo& build);
    ~VersionItem() override;

    [[nodiscard]] const BuildInfo& getBuild() const { return build; }

    /** The row's download fraction, 0 to 1; 0 when it is not downloading. */
    [[nodiscard]] float getDownloadFraction() const { return downloadFraction; }
    void setDownloadFraction (float fraction) { downloadFraction = fraction; }

    void onDownloadStarted (const juce::Uuid& id);
    void onDownloadProgress (const juce::Uuid& id, float fraction);
    void onDownloadCompleted (const juce::Uuid& id, bool failed);

private:
    BuildInfo build;
    float downloadFraction = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionItem)
};
