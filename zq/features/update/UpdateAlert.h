#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::Features::Update
{
/** The update engine's alerts: asynchronous warning boxes with an "OK" button, owned by the program's first document window. */
class UpdateAlert
{
public:
    /** Shows the alert (message thread). */
    static void show (const juce::String& title, const juce::String& text);

private:
    UpdateAlert() = delete;
};
} // namespace zq::Features::Update
