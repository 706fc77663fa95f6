/*
 * Turns a product and its builds into headers, rows and switches, and lays the list out below the
 * banner. showBuilds empties and refills the list, then runs the layout; refreshItems and
 * findVersionItem work on the rows it left. The product handed to the banner is also what the
 * layout asks when it decides whether the banner gets space. The list is created by
 * initialiseComponent or showBuilds, whichever comes first.
 */
#include "BuildsViewContainer.h"

#include <app/DorvaneApplication.h>

namespace
{
using Channel = zq::Features::UpdateManager::Channel;

constexpr juce::uint32 orvixSwitchColour = 0xffff8626;
constexpr juce::uint32 otherSwitchColour = 0xff33affe;
constexpr int bannerHeight = 96;

bool isWorkstation (BuildsViewContainer::ClientId product)
{
    // A product listed here gets banner space, the notice for an empty list and a chance at the
    // Early Access and Rollbacks switches.
    return product == BuildsViewContainer::ClientId::Orvix || product == BuildsViewContainer::ClientId::Lumo;
}
} // namespace

BuildsViewContainer::BuildsViewContainer() = default;

BuildsViewContainer::~BuildsViewContainer()
{
    // The viewport does not own the list, so it lets go of it here while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

void BuildsViewContainer::createList()
{
    if (list != nullptr)
        return;

    list = std::make_unique<BuildListView>();
    viewport.setViewedComponent (list.get(), false);
}

juce::String BuildsViewContainer::initialiseComponent()
{
    createList();
    addAndMakeVisible (viewport);
    addAndMakeVisible (banner);
    return {};
}

void BuildsViewContainer::showBuilds (const ClientId& product, const std::vector<BuildInfo>& builds)
{
    createList();

    // 1.
    list->clearItems();
    banner.setProduct (product);

    // 2. The switches' on colour follows the product.
    const auto onColour = juce::Colour (product == ClientId::Orvix ? orvixSwitchColour : otherSwitchColour);

    for (const auto filter : { BuildListView::addOnsFilter, BuildListView::earlyAccessFilter, BuildListView::rollbacksFilter, BuildListView::betaFilter })
        list->getSwitch (filter).setColour (zq::View::Components::Button::onFaceColourId, onColour);

    // 3.
    list->updateToggleStates();

    // 4-5. Sections in a fixed order, each build in its own channel's; other channels are dropped.
    for (const auto channel : { Channel::Production, Channel::Beta, Channel::EarlyAccess, Channel::Rollback, Channel::AddOns })
    {
        auto headerAdded = false;

        for (const auto& build : builds)
        {
            if (build.channel != channel)
                continue;

            // The header waits for the channel's first match, so a channel without builds shows
            // none. Builds in the order Beta, Production, Beta give a Production header with one
            // row, then a Beta header with two.
            if (! headerAdded)
            {
                list->addSectionHeader (static_cast<int> (channel));
                headerAdded = true;
            }

            list->addVersionItem (build);
        }
    }

    // 6.
    if (builds.empty() && isWorkstation (product))
        list->addSectionHeader (juce::String ("Updates currently unavailable, please try again later."));

    // 7-10. The switches by what the product has.
    auto* app = DorvaneApplication::getInstance();
    // Without an application object, or for other products, both flags are false and the two
    // switches are disabled.
    const auto hasEarlyAccess = app != nullptr && isWorkstation (product) && app->hasEarlyAccessBuilds();
    const auto hasRollbacks = app != nullptr && isWorkstation (product) && app->hasRollbackBuilds();

    list->setBetaToggleVisible (isWorkstation (product) || product == ClientId::Basalplug);
    list->setEarlyAccessToggleEnabled (hasEarlyAccess);
    list->setRollbacksToggleEnabled (hasRollbacks);
    list->setToggleVisibility (hasEarlyAccess, hasRollbacks);

    // 11.
    list->resized();
    // The container's own size has not changed, so no layout would follow by itself and the list
    // would keep its old height.
    resized();
}

void BuildsViewContainer::refreshItems()
{
    if (list == nullptr)
        return;

    // A copy: a row's refresh must not see the list change under it.
    const auto rows = list->getVersionItems();

    for (const auto& row : rows)
        row->refresh();
}

std::shared_ptr<VersionItem> BuildsViewContainer::findVersionItem (const juce::Uuid& id) const
{
    if (list == nullptr)
        return {};

    for (const auto& row : list->getVersionItems())
        if (row->getBuild().uuid == id)
            return row;

    return {};
}

void BuildsViewContainer::resized()
{
    auto rest = getLocalBounds();

    // 1. The banner only for the two workstations; otherwise it keeps its bounds, unplaced.
    if (isWorkstation (banner.getProduct()))
        banner.setBounds (rest.removeFromTop (juce::jmin (getHeight(), bannerHeight)));

    // 12 pixels stay free on each side: a container 620 wide and 586 high with a banner gives a
    // viewport at (12, 108), 596 by 466.
    const auto width = juce::jmax (0, getWidth() - 24);

    // 2-3. The list (the viewport places it at its scroll position) and the viewport.
    if (list != nullptr)
        list->setSize (juce::jmax (0, width - viewport.getScrollBarThickness()), juce::jmax (0, list->getTotalHeight()));

    viewport.setBounds (12, rest.getY() + 12, width, juce::jmax (0, rest.getHeight() - 24));
}
