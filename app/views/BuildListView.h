#pragma once

#include "UpdateSectionHeader.h"
#include "VersionItem.h"

#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/ToggleSwitch.h>

#include <array>
#include <memory>
#include <variant>
#include <vector>

/**
    The scrolling content of the builds area: one row per build, in sections that each open with
    a header, and in its top strip the filter switches "Early Access", "Rollbacks" and "Beta"
    (right-aligned, over the first header, which lets clicks through). An "Add-ons" switch is
    built and kept in step with the others but never shown.

    The list is the only long-term owner of its rows; it is rebuilt, never updated, for each
    published build list (BuildsViewContainer::showBuilds). Message thread only.
*/
class BuildListView : public zq::View::ZDNComponentT<juce::Component>, public VersionItem::Listener
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;

    /** One entry in display order: a build row or a section header. */
    using Entry = std::variant<std::shared_ptr<VersionItem>, std::shared_ptr<UpdateSectionHeader>>;

    /** The switches and their labels, by index. */
    enum Filter
    {
        addOnsFilter = 0,
        earlyAccessFilter = 1,
        rollbacksFilter = 2,
        betaFilter = 3
    };

    BuildListView();
    ~BuildListView() override;

    /** Removes and releases every row and header. */
    void clearItems();

    /** Appends a section header for a build channel, or with a text of its own. */
    void addSectionHeader (int kind);
    void addSectionHeader (juce::String text);

    /** Appends a row for the build. */
    void addVersionItem (const BuildInfo& build);

    /** Enables the switches by the Rollbacks switch and what the product has. */
    void updateToggleStates();

    void setBetaToggleVisible (bool visible);
    void setEarlyAccessToggleEnabled (bool enabled);
    void setRollbacksToggleEnabled (bool enabled);
    void setToggleVisibility (bool earlyAccess, bool rollbacks);

    /** Sums the rows' heights and gaps. */
    void updateTotalHeight();

    /** The rows' heights and gaps plus one header and gap (28). */
    [[nodiscard]] int getTotalHeight() const noexcept { return totalHeight + headerHeight + rowGap; }

    /** The build rows in order. */
    [[nodiscard]] std::vector<std::shared_ptr<VersionItem>> getVersionItems() const;

    /** Every entry in display order. */
    [[nodiscard]] const std::vector<Entry>& getEntries() const noexcept { return entries; }

    [[nodiscard]] zq::View::Components::ToggleSwitch& getSwitch (Filter filter) noexcept { return switches[static_cast<size_t> (filter)]; }
    [[nodiscard]] juce::Label& getSwitchLabel (Filter filter) noexcept { return labels[static_cast<size_t> (filter)]; }
    [[nodiscard]] bool isBetaToggleShown() const noexcept { return betaShown; }

    void versionItemExpanded (VersionItem* row) override;
    void resized() override;

private:
    void enablePair (Filter filter, bool enabled);
    void showPair (Filter filter, bool visible);

    bool betaShown = false;
    int totalHeight = 0;
    const int rowGap = 4;
    const int headerHeight = 24;
    std::vector<Entry> entries;
    std::array<zq::View::Components::ToggleSwitch, 4> switches;
    std::array<juce::Label, 4> labels;
    juce::Font labelFont { juce::Font::getDefaultSansSerifFontName(), 10.8f, juce::Font::plain };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildListView)
};
