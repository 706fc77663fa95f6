#pragma once

#include "VersionItem.h"

#include <zq/features/update/UpdateManager.h>

#include <memory>
#include <vector>

/** The right-hand area: the chosen product's banner above the scrolling list of its builds. */
class BuildsViewContainer : public juce::Component
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;

    BuildsViewContainer();
    ~BuildsViewContainer() override;

    /** Rebuilds the list from the product's filtered builds. */
    void showBuilds (const ClientId& product, const std::vector<BuildInfo>& builds);

    /** Re-evaluates every row in place. */
    void refreshItems();

    /** The first row whose build has that unique id, or an empty pointer. */
    [[nodiscard]] std::shared_ptr<VersionItem> findVersionItem (const juce::Uuid& id) const;

private:
    std::vector<std::shared_ptr<VersionItem>> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildsViewContainer)
};
