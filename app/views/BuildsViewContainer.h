#pragma once

#include "BannerView.h"
#include "BuildListView.h"
#include "VersionItem.h"

#include <zq/features/update/UpdateManager.h>
#include <zq/view/ZDNComponentT.h>

#include <memory>
#include <vector>

/**
    The right-hand area: the chosen product's banner (Orvix and Lumo only) above a viewport that
    scrolls the list of its builds. The main component publishes each product's filtered build
    list through showBuilds, refreshes the rows every 5000 ms and finds the row of a download by
    its build's unique id. Message thread only.
*/
class BuildsViewContainer : public zq::View::ZDNComponentT<juce::Component>
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;

    BuildsViewContainer();
    ~BuildsViewContainer() override;

    /** Creates the list and shows the viewport and the banner. */
    juce::String initialiseComponent() override;

    /** Rebuilds the list from the product's filtered builds; rows are never reused. */
    void showBuilds (const ClientId& product, const std::vector<BuildInfo>& builds);

    /** Re-evaluates every row in place. */
    void refreshItems();

    /** The first row whose build has that unique id, or an empty pointer. */
    [[nodiscard]] std::shared_ptr<VersionItem> findVersionItem (const juce::Uuid& id) const;

    void resized() override;

    [[nodiscard]] BuildListView* getList() const noexcept { return list.get(); }
    [[nodiscard]] juce::Viewport& getViewport() noexcept { return viewport; }
    [[nodiscard]] BannerView& getBanner() noexcept { return banner; }

private:
    void createList();

    std::unique_ptr<BuildListView> list;
    juce::Viewport viewport;
    BannerView banner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildsViewContainer)
};
