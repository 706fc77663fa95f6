#pragma once

#include <zq/features/update/UpdateManager.h>
#include <zq/view/components/Button.h>

/**
    One product's tab in the sidebar: the product's display name, a 1-pixel bar at its left edge
    while it is the chosen product, and a dot after its name while the product or one of its
    add-ons is not installed or can be updated. Message thread only.
*/
class ClientTabButton : public zq::View::Components::Button
{
public:
    using ClientId = zq::Features::UpdateManager::ClientId;

    /** A tab named after the product, off, with status 0 (not installed). */
    explicit ClientTabButton (ClientId productToShow);
    ~ClientTabButton() override;

    /** The tab's text for a product id: the product's long display name, empty for ids
        without one. */
    [[nodiscard]] static juce::String getDisplayName (ClientId productToName);

    /** The product the tab stands for. */
    [[nodiscard]] ClientId getProduct() const noexcept { return product; }

    /** The product's status as a VersionStatus value: below Installed shows the dot. */
    [[nodiscard]] int getStatus() const noexcept { return status; }
    void setStatus (int newStatus) noexcept { status = newStatus; }

    /** Where the dot lies, in the tab's own coordinates. */
    [[nodiscard]] juce::Rectangle<float> getDotBounds() const;

    /** The selection bar and the dot, over the button's own painting. */
    void paintOverChildren (juce::Graphics& g) override;

private:
    int status = 0;
    ClientId product;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClientTabButton)
};
