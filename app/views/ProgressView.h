#pragma once

#include <zq/features/update/UpdateManager.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Button.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The strip at the bottom of the main window while an installer downloads: the product and
    version being downloaded, the installer's file name, the percentage done, a thin progress
    bar and a button that cancels the download. It starts hidden; the main component shows it.
    Message thread only.
*/
class ProgressView : public zq::View::ZDNComponentT<juce::Component>
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;

    ProgressView();
    ~ProgressView() override;

    /** Shows the build's name, version and file name, and the fraction done (0 to 1). */
    void setProgress (const BuildInfo& build, float fraction);

    /** Lays the panel out whenever it is shown or hidden. */
    void visibilityChanged() override;

    /** The bar: a faint track and the part done in white; nothing before any bytes arrived. */
    void paint (juce::Graphics& g) override;

    /** Rows from the top: heading, product with the cancel button, bar, file and percentage. */
    void resized() override;

    /** The fraction last shown. */
    [[nodiscard]] float getFraction() const noexcept { return fraction; }

    /** Where the bar lies. */
    [[nodiscard]] juce::Rectangle<float> getBarBounds() const noexcept { return barBounds; }

    [[nodiscard]] juce::Label& getHeadingLabel() noexcept { return headingLabel; }
    [[nodiscard]] juce::Label& getProductLabel() noexcept { return productLabel; }
    [[nodiscard]] juce::Label& getFileLabel() noexcept { return fileLabel; }
    [[nodiscard]] juce::Label& getPercentLabel() noexcept { return percentLabel; }
    [[nodiscard]] zq::View::Components::Button& getCancelButton() noexcept { return cancelButton; }

private:
    float fraction = 0.0f;
    juce::Rectangle<float> barBounds;
    juce::Label headingLabel;
    juce::Label productLabel;
    juce::Label fileLabel;
    juce::Label percentLabel;
    zq::View::Components::Button cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressView)
};
