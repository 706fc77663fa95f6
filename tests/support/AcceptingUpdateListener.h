#pragma once

#include <zq/features/update/UpdateManager.h>

#include <vector>

namespace dorvane::test
{
/**
    An update-manager listener that accepts every build, finds no build expired and ignores
    the results; a test overrides what it watches.
*/
class AcceptingUpdateListener : public zq::Features::UpdateManager::UpdateManagerListener
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;

    bool acceptUpdateItem (zq::Features::UpdateManager::DownloadableItemData&, bool) override { return true; }
    bool isBuildExpired (int) override { return false; }
    bool checkBuildExpired() override { return false; }
    void latestBuildFound (const BuildInfo&, bool, bool) override {}
    void updateCheckCompleted (ClientId, const std::vector<BuildInfo>&) override {}
};
} // namespace dorvane::test
