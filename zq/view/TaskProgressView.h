#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq::View
{
/**
    What a task with a progress window shows: a message, a bar with the percentage done and a
    Cancel button that ends the dialog with 0. The bar's displayed value follows the progress but
    rises by at most 5 per step; indeterminate, it cycles. Message thread only.
*/
class TaskProgressView : public ZDNComponentT<juce::Component>
{
public:
    /** The in-house colour the view is filled with. */
    static constexpr int viewBackgroundColourId = 0x30000500;

    /** The bar's track and fill. */
    static constexpr juce::uint32 trackColour = 0xff555555;
    static constexpr juce::uint32 fillColour = 0xffa1e3ff;

    /** A view showing "Running..." and 0 %. */
    explicit TaskProgressView (bool indeterminate = false);
    ~TaskProgressView() override;

    /** The message above the bar. */
    void setMessage (const juce::String& text);

    /** The message shown. */
    [[nodiscard]] juce::String getMessage() const;

    /** The progress to follow, as a fraction (1.0 is done; more counts as done). */
    void setProgress (double fraction) noexcept { progress = fraction; }

    /** Moves the displayed value one step towards the progress (or on round the cycle). */
    void advanceDisplay();

    /** The displayed value, 0 to 100. */
    [[nodiscard]] int getDisplayedValue() const noexcept { return displayedValue; }

    /** Whether the view shows no progress but a cycling bar. */
    [[nodiscard]] bool isIndeterminate() const noexcept { return indeterminate; }

    /** The Cancel button. */
    [[nodiscard]] juce::Button& getButton() noexcept { return button; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class Bar;

    juce::Label message;
    std::unique_ptr<Bar> bar;
    juce::TextButton button;
    double progress = 0.0;
    int displayedValue = 0;
    bool indeterminate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskProgressView)
};
} // namespace zq::View
