#pragma once

#include "BuildInfo.h"
#include "DownloadableItemData.h"

namespace zq::Features::Update
{
/**
    Turns one build entry of the versions document into a BuildInfo.

    The record must arrive with its product, channel, channel key, add-on key and installed
    version set. The download object is the entry's "downloadWinArm64" (only on an ARM64
    machine, platform::NativeMachine code 3), else "downloadWin", else "download". The address
    is the updater when the installed version lies within ["updaterMin", "updaterMax"] and an
    updater is named, otherwise the installer; a size missing from the download object is taken
    from the entry. Version comparisons are the numeric ones of VersionCompare.h.
*/
class BuildEntryParser
{
public:
    /** Fills a production, beta, add-on or older build; true (also when the entry has no version, which leaves the record Invalid). */
    static bool parseBuild (const juce::var& entry, BuildInfo& build, int nativeMachine);

    /**
        Fills an early-access build: false when the entry has no version or no installer; true
        otherwise, also when the build is refused (left Invalid) because a newer version is
        installed or it is not newer than the product's latest production version.
    */
    static bool parseEarlyAccessBuild (const juce::var& entry, BuildInfo& build, const juce::String& latestProductionVersion, int nativeMachine);

    /** Copies the item's channel and texts into the build, then parses by channel; false for channels without a parser. */
    static bool parseMatchingBuild (const juce::var& entry, const DownloadableItemData& item, BuildInfo& build, const juce::String& latestProductionVersion, int nativeMachine);

    /** Escapes space, double quote, '#', '&' and apostrophe in place as %20, %22, %23, %26 and %27. */
    static void escapeUrlText (juce::String& text);

private:
    BuildEntryParser() = delete;
};
} // namespace zq::Features::Update
