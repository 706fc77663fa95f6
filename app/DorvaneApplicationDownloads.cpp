#include "DorvaneApplication.h"

// Downloads, installer runs, self-update and expiry, the profile picture and release notes:
// placeholders until they are built; every item is accepted and the build counts as current.

void DorvaneApplication::downloadInstaller (const BuildInfo&, const juce::File&) {}
void DorvaneApplication::queueDownload (BuildInfo, juce::File) {}
bool DorvaneApplication::isDownloadQueued (const juce::File&) const { return false; }
void DorvaneApplication::cancelDownload() {}
void DorvaneApplication::installBuild (const juce::File&, VersionStatus, const BuildInfo&) {}
bool DorvaneApplication::runInstaller (const juce::File&, ClientId) { return false; }
juce::File DorvaneApplication::getDownloadsFolder() { return {}; }
void DorvaneApplication::showReleaseNotes (const BuildInfo&) {}
bool DorvaneApplication::acceptUpdateItem (zq::Features::UpdateManager::DownloadableItemData&, bool) { return true; }
bool DorvaneApplication::isBuildExpired (int) { return checkBuildExpired(); }
bool DorvaneApplication::checkBuildExpired() { return false; }
void DorvaneApplication::latestBuildFound (const BuildInfo&, bool, bool) {}
