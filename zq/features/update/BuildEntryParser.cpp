/*
 * Fills a BuildInfo from one entry of the versions document. parseMatchingBuild copies the item's
 * values into the record and picks a parser by channel. Both parsers first gather the texts and
 * the download object, then compare versions, and only for an accepted build choose the address
 * and set the status. The installed version steers both the status and the choice between updater
 * and installer, so it must be in the record before parsing.
 */
#include "BuildEntryParser.h"

#include "VersionCompare.h"

namespace zq::Features::Update
{
namespace
{
constexpr int arm64Machine = 3;

/** What both parsers read of an entry before they decide. */
struct EntryTexts
{
    juce::String version, shortName, description, changelog, updaterMin, updaterMax, linkGeneral, linkWhatsNew;
    juce::var download;
    bool hasShortName = false;
};

// Writes the release date and uuid into the record at once, so even an entry refused later can
// change these two.
EntryTexts readCommon (const juce::var& entry, BuildInfo& build, int nativeMachine)
{
    const auto releaseDate = entry["releaseDate"].toString();

    if (releaseDate.isNotEmpty())
        build.releaseDate = juce::Time::fromISO8601 (releaseDate).toMilliseconds();

    build.uuid = juce::Uuid();

    EntryTexts texts;
    texts.version = entry["version"].toString();
    texts.shortName = entry["versionNameShort"].toString();
    texts.hasShortName = texts.shortName.isNotEmpty();
    texts.description = entry["description"].toString();
    texts.changelog = entry["changelog_id"].toString();
    texts.updaterMin = entry["updaterMin"].toString();
    texts.updaterMax = entry["updaterMax"].toString();

    // Void means the member is absent, so an ARM64 machine then falls back to the general
    // downloads below and the name gets no suffix.
    if (nativeMachine == arm64Machine && ! entry["downloadWinArm64"].isVoid())
    {
        texts.download = entry["downloadWinArm64"];

        if (texts.hasShortName)
            texts.shortName << " (ARM64)";
    }

    if (texts.download.isVoid())
        texts.download = entry["downloadWin"];

    if (texts.download.isVoid())
        texts.download = entry["download"];

    texts.linkGeneral = entry["linkGeneral"].toString();
    texts.linkWhatsNew = entry["linkWhatsNew"].toString();
    return texts;
}

/** The download object's size of this name, else the entry's. */
juce::int64 sizeOf (const juce::var& entry, const juce::var& download, const char* name)
{
    juce::int64 size = 0;

    if (download.isObject())
        size = static_cast<juce::int64> (download[name]);

    // Zero counts as not stated: a download object without the size and an entry with 5000 give
    // 5000.
    if (size == 0)
        size = static_cast<juce::int64> (entry[name]);

    return size;
}

// Both bounds must be present and both are inclusive: with 2.0 to 2.5, an installed 2.5 may take
// the updater and 2.6 gets the installer.
bool isWithinUpdaterRange (const juce::String& installed, const EntryTexts& texts)
{
    return texts.updaterMin.isNotEmpty() && texts.updaterMax.isNotEmpty()
           && isVersionGreaterOrEqual (installed, texts.updaterMin)
           && isVersionLessOrEqual (installed, texts.updaterMax);
}

/** Chooses updater or installer and the size that goes with it. */
void chooseAddress (const juce::var& entry, const EntryTexts& texts, const juce::String& installer, const juce::String& updater, BuildInfo& build)
{
    if (updater.isNotEmpty() && isWithinUpdaterRange (build.installedVersion, texts))
    {
        build.downloadUrl = juce::URL (updater);
        build.fileSize = sizeOf (entry, texts.download, "installerFileSizeUpdater");
    }
    else
    {
        build.downloadUrl = juce::URL (installer);
        build.fileSize = sizeOf (entry, texts.download, "installerFileSize");
    }
}

void takeTexts (const EntryTexts& texts, BuildInfo& build)
{
    build.version = texts.version;
    build.description = texts.description;
    build.changelogId = texts.changelog;
    build.linkGeneral = juce::URL (texts.linkGeneral);
    build.linkWhatsNew = juce::URL (texts.linkWhatsNew);
}
} // namespace

bool BuildEntryParser::parseBuild (const juce::var& entry, BuildInfo& build, int nativeMachine)
{
    const auto texts = readCommon (entry, build, nativeMachine);

    juce::String installer, updater;

    if (build.channel == Channel::AddOns)
    {
        // An add-on's download may be a plain address instead of an object. The updater stays
        // empty here, so chooseAddress takes the installer.
        installer = texts.download.isObject() ? texts.download["installer"].toString() : texts.download.toString();
    }
    else if (texts.download.isObject())
    {
        installer = texts.download["installer"].toString();
        updater = texts.download["updater"].toString();
    }

    // Set before the version check, so a record without a version still carries a size; otherwise
    // chooseAddress replaces it.
    build.fileSize = sizeOf (entry, texts.download, "installerFileSize");

    if (texts.version.isEmpty())
        return true;

    const auto newer = isVersionLess (build.installedVersion, texts.version);

    // The short name is shown only for an update: with an entry 1.3 named "1.3 Beta", an installed
    // 1.2 shows that name and an installed 1.3 shows the plain version.
    build.displayVersion = (newer && texts.hasShortName) ? texts.shortName : texts.version;
    build.updateStatus = newer ? UpdateStatus::UpdateAvailable : UpdateStatus::UpToDate;
    takeTexts (texts, build);
    chooseAddress (entry, texts, installer, updater, build);
    return true;
}

bool BuildEntryParser::parseEarlyAccessBuild (const juce::var& entry, BuildInfo& build, const juce::String& latestProductionVersion, int nativeMachine)
{
    const auto texts = readCommon (entry, build, nativeMachine);

    juce::String installer, updater;

    if (texts.download.isObject())
    {
        installer = texts.download["installer"].toString();
        updater = texts.download["updater"].toString();
    }

    if (texts.version.isEmpty() || installer.isEmpty())
        return false;

    // With 2.1 as the latest production version, entry 2.1 is refused and 2.2 is listed, unless
    // something above 2.2 is installed.
    const auto& version = texts.version;
    const auto& installed = build.installedVersion;

    // Listed only when newer than every production build and not older than the installed version.
    if (isVersionGreater (installed, version) || ! isVersionGreater (version, latestProductionVersion))
        return true;

    build.earlyAccessInstalled = build.installedVersion.isNotEmpty() && isVersionEqual (installed, version);
    chooseAddress (entry, texts, installer, updater, build);

    // Matters when the updater was chosen and no updater size is stated: the entry's installer
    // size then stands in.
    if (build.fileSize == 0)
        build.fileSize = static_cast<juce::int64> (entry["installerFileSize"]);

    build.displayVersion = texts.shortName;
    build.updateStatus = build.earlyAccessInstalled ? UpdateStatus::UpToDate : UpdateStatus::UpdateAvailable;
    takeTexts (texts, build);
    return true;
}

bool BuildEntryParser::parseMatchingBuild (const juce::var& entry, const DownloadableItemData& item, BuildInfo& build, const juce::String& latestProductionVersion, int nativeMachine)
{
    build.channel = item.channel;
    build.channelKey = juce::String::fromUTF8 (item.channelKey.c_str());
    build.addOnKey = juce::String::fromUTF8 (item.addOnKey.c_str());
    build.installedVersion = juce::String::fromUTF8 (item.installedVersion.c_str());

    // A false result does not undo the copies above, so the record keeps the item's values.
    switch (item.channel)
    {
        case Channel::Production:
        case Channel::Beta:
        case Channel::AddOns: return parseBuild (entry, build, nativeMachine);
        case Channel::EarlyAccess: return parseEarlyAccessBuild (entry, build, latestProductionVersion, nativeMachine);
        case Channel::Rollback:
        case Channel::Unknown:
        default: return false;
    }
}

void BuildEntryParser::escapeUrlText (juce::String& text)
{
    // A percent sign is left alone, so escaped text is not escaped twice and the order of the
    // replacements does not matter: "a b#c" becomes "a%20b%23c".
    text = text.replace (" ", "%20").replace ("\"", "%22").replace ("#", "%23").replace ("&", "%26").replace ("'", "%27");
}
} // namespace zq::Features::Update
