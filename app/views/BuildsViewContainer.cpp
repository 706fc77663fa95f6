#include "BuildsViewContainer.h"

BuildsViewContainer::BuildsViewContainer() = default;

BuildsViewContainer::~BuildsViewContainer() = default;

void BuildsViewContainer::showBuilds (const ClientId&, const std::vector<BuildInfo>& builds)
{
    items.clear();

    for (const auto& build : builds)
        items.push_back (std::make_shared<VersionItem> (build));
}

void BuildsViewContainer::refreshItems()
{
}

std::shared_ptr<VersionItem> BuildsViewContainer::findVersionItem (const juce::Uuid& id) const
{
    for (const auto& item : items)
        if (item->getBuild().uuid == id)
            return item;

    return {};
}
