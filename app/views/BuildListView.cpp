/*
 * Shows builds as one column of section headers and version rows, with a strip of filter switches
 * at the top right. Entries are appended in display order, and each addition recalculates the
 * total height, while positions are given only by resized(). A switch click goes to the
 * application's setter, which republishes the builds and so refills the list. The application also
 * decides, through its has...Builds() answers, which switches can be used.
 */
#include "BuildListView.h"

#include <app/DorvaneApplication.h>

namespace
{
// Indexed by the Filter values, like the switches and labels, so the order must match them and
// there must be a text for each label.
constexpr const char* filterTexts[] { "Add-ons", "Early Access", "Rollbacks", "Beta" };

DorvaneApplication* application()
{
    return DorvaneApplication::getInstance();
}
} // namespace

BuildListView::BuildListView()
{
    // 2. Each switch sets its filter; the setters republish, which rebuilds this list at once.
    switches[addOnsFilter].onClick = [this] {
        if (auto* app = application())
            app->setShowAddOns (switches[addOnsFilter].getToggleState());
    };
    switches[earlyAccessFilter].onClick = [this] {
        if (auto* app = application())
            app->setShowEarlyAccess (switches[earlyAccessFilter].getToggleState(), true);
    };
    switches[rollbacksFilter].onClick = [this] {
        if (auto* app = application())
            app->setShowRollbacks (switches[rollbacksFilter].getToggleState(), true);

        // Only this switch decides whether the others can be used, so only its click refreshes
        // them.
        updateToggleStates();
    };
    switches[betaFilter].onClick = [this] {
        if (auto* app = application())
            app->setShowBeta (switches[betaFilter].getToggleState());
    };

    // 3. The application's flags; Rollbacks always starts off.
    if (auto* app = application())
    {
        // Set without notification, so that loading the flags does not run the click handlers and
        // republish.
        switches[addOnsFilter].setToggleState (app->showAddOns, juce::dontSendNotification);
        switches[earlyAccessFilter].setToggleState (app->showEarlyAccess, juce::dontSendNotification);
        switches[betaFilter].setToggleState (app->showBeta, juce::dontSendNotification);
    }

    // 4.
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i].setText (filterTexts[i], juce::dontSendNotification);
        labels[i].setJustificationType (juce::Justification::centredRight);
        labels[i].setFont (labelFont);
    }

    // 5. Add-ons is never added.
    for (const auto filter : { earlyAccessFilter, rollbacksFilter, betaFilter })
    {
        // Added hidden; showPair makes a label and its switch visible together.
        addChildComponent (labels[static_cast<size_t> (filter)]);
        addChildComponent (switches[static_cast<size_t> (filter)]);
    }
}

BuildListView::~BuildListView()
{
    // getVersionItems() hands out shared rows that may outlive the list, so the list must stop
    // listening to them here.
    clearItems();
}

// Touches only the entries. The switches are members, so a rebuild started by a click does not
// delete the switch whose handler is still running.
void BuildListView::clearItems()
{
    for (auto& entry : entries)
    {
        if (auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
        {
            (*row)->removeListener (this);
            removeChildComponent (row->get());
        }
        else if (auto* header = std::get_if<std::shared_ptr<UpdateSectionHeader>> (&entry))
        {
            removeChildComponent (header->get());
        }
    }

    // Released only once all are out of the list: a row's destructor sees a consistent list.
    auto released = std::move (entries);
    entries.clear();
    released.clear();
    // Only the total is reset; the component keeps its size until it is set again.
    totalHeight = 0;
}

void BuildListView::addSectionHeader (int kind)
{
    addSectionHeader (UpdateSectionHeader::getTextForKind (kind));
}

void BuildListView::addSectionHeader (juce::String text)
{
    auto header = std::make_shared<UpdateSectionHeader> (std::move (text));
    addAndMakeVisible (*header);
    entries.emplace_back (std::move (header));
    // The header gets its place at the next resized(), so many entries can be added before one
    // layout.
    updateTotalHeight();
}

void BuildListView::addVersionItem (const BuildInfo& build)
{
    auto row = std::make_shared<VersionItem> (build);
    // Listening to the row lets versionItemExpanded make room when its height changes.
    row->addListener (this);
    addAndMakeVisible (*row);
    entries.emplace_back (std::move (row));
    updateTotalHeight();
}

void BuildListView::enablePair (Filter filter, bool enabled)
{
    switches[static_cast<size_t> (filter)].setEnabled (enabled);
    labels[static_cast<size_t> (filter)].setEnabled (enabled);
}

void BuildListView::showPair (Filter filter, bool visible)
{
    switches[static_cast<size_t> (filter)].setVisible (visible);
    labels[static_cast<size_t> (filter)].setVisible (visible);
}

// Rollbacks, when on, disables the other three. When it is off, Early Access and Beta also need
// builds of their kind for the current product: with beta builds but no early access ones, Add-ons
// and Beta are enabled and Early Access is not. The on/off states are left alone.
void BuildListView::updateToggleStates()
{
    auto* app = application();
    const auto rollbacksOff = ! switches[rollbacksFilter].getToggleState();

    enablePair (addOnsFilter, rollbacksOff);
    enablePair (earlyAccessFilter, rollbacksOff && app != nullptr && app->hasEarlyAccessBuilds());
    enablePair (betaFilter, rollbacksOff && app != nullptr && app->hasBetaBuilds());
}

void BuildListView::setBetaToggleVisible (bool visible)
{
    betaShown = visible;
    showPair (betaFilter, visible);
}

void BuildListView::setEarlyAccessToggleEnabled (bool enabled)
{
    enablePair (earlyAccessFilter, enabled);

    if (! enabled)
    {
        // A disabled switch must not leave its filter active, so both the switch and the
        // application's flag are cleared. Enabling it later does not turn it on again.
        switches[earlyAccessFilter].setToggleState (false, juce::dontSendNotification);

        if (auto* app = application())
            app->setShowEarlyAccess (false, false);
    }
}

void BuildListView::setRollbacksToggleEnabled (bool enabled)
{
    enablePair (rollbacksFilter, enabled);

    if (! enabled)
    {
        // Cleared like Early Access above; the other switches keep their enabled state until
        // updateToggleStates() runs.
        switches[rollbacksFilter].setToggleState (false, juce::dontSendNotification);

        if (auto* app = application())
            app->setShowRollbacks (false, false);
    }
}

void BuildListView::setToggleVisibility (bool earlyAccess, bool rollbacks)
{
    showPair (earlyAccessFilter, earlyAccess);
    showPair (rollbacksFilter, rollbacks);
}

void BuildListView::updateTotalHeight()
{
    totalHeight = 0;

    for (const auto& entry : entries)
    {
        if (const auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
            totalHeight += (*row)->getPreferredHeight() + rowGap;
        else
            totalHeight += headerHeight + rowGap;
    }
}

std::vector<std::shared_ptr<VersionItem>> BuildListView::getVersionItems() const
{
    std::vector<std::shared_ptr<VersionItem>> rows;

    for (const auto& entry : entries)
        if (const auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
            rows.push_back (*row);

    return rows;
}

void BuildListView::versionItemExpanded (VersionItem*)
{
    // The total comes first because the new size is taken from it. setSize() lays out only when
    // the size really changes, so resized() is also called directly.
    updateTotalHeight();
    setSize (getWidth(), getTotalHeight());
    resized();
}

void BuildListView::resized()
{
    const auto width = getWidth();

    // 1. The rows, top down, each the full width.
    auto y = 0;
    // The height still free. Entries that no longer fit are cut: with 50 left, a row of 80 gets 50
    // and the ones after it get 0.
    auto remaining = getHeight();

    for (const auto& entry : entries)
    {
        juce::Component* component = nullptr;
        auto height = 0;

        if (const auto* row = std::get_if<std::shared_ptr<VersionItem>> (&entry))
        {
            component = row->get();
            height = juce::jmin (remaining, (*row)->getPreferredHeight());
        }
        else
        {
            component = std::get<std::shared_ptr<UpdateSectionHeader>> (entry).get();
            height = juce::jmin (remaining, headerHeight - rowGap / 2);
        }

        component->setBounds (0, y, width, juce::jmax (0, height));
        remaining -= juce::jmax (0, height);

        const auto gap = juce::jmax (0, juce::jmin (remaining, rowGap));
        y += height + gap;
        remaining -= gap;
    }

    // 2-3. The switch strip, right-aligned: Rollbacks, Early Access, Beta.
    const auto offset = (headerHeight - 24) / 2;
    // The offset is taken off both ends of the 24 pixels; a headerHeight of 32, for example, would
    // give an offset of 4 and a strip of 16.
    const auto stripHeight = juce::jmax (0, juce::jmin (getHeight(), 24) - 2 * offset);
    auto left = juce::jmax (0, width - 16);

    // Places a switch and then its label, working leftwards; left is the width still free, counted
    // from x = 8. At a list width of 400 it starts at 384, so a switch 40 wide sits at 352 to 392,
    // and a label 68 wide at 284 to 352. The limits let the parts shrink to nothing in a narrow
    // list instead of going negative.
    const auto placeGroup = [&] (Filter filter, bool gapAfter) {
        auto& toggle = switches[static_cast<size_t> (filter)];
        auto& label = labels[static_cast<size_t> (filter)];

        const auto switchWidth = juce::jmin (left, toggle.getSwitchWidth());
        toggle.setBounds (8 + left - switchWidth, offset - 1, switchWidth, stripHeight);
        left -= switchWidth;

        const auto labelWidth = juce::jmin (left, static_cast<int> (labelFont.getStringWidthFloat (label.getText()) + 8.0f));
        label.setBounds (8 + left - labelWidth, offset, labelWidth, stripHeight);
        left -= labelWidth;

        if (gapAfter)
            left -= juce::jmin (left, 8);
    };

    // isShowing() also needs every parent to be visible, so these two take space only while the
    // list is on screen; Beta goes by betaShown alone.
    if (switches[rollbacksFilter].isShowing())
        placeGroup (rollbacksFilter, true);

    if (switches[earlyAccessFilter].isShowing())
        placeGroup (earlyAccessFilter, true);

    if (betaShown)
        placeGroup (betaFilter, false);
}
