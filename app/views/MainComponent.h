#pragma once

#include <app/DorvaneApplication.h>

/**
    The main window's content: the title area, the product tabs and sign-in area, the build
    list and the download progress panel. It follows the application's build list as one of its
    listeners. Message thread.
*/
class MainComponent : public juce::Component, public DorvaneApplication::AppListener
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void onPeriodicRefresh() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
