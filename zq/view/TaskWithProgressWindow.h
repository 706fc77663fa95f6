#pragma once

#include <zq/view/Dialog.h>
#include <zq/view/TaskProgressView.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <mutex>

namespace zq::View
{
/**
    A task that runs on its own thread (run, supplied by a subclass) while a progress view in a
    modal dialog shows how far it is. The task reports its progress and message from its thread;
    a timer on the message thread copies them to the view. When the thread has ended the display
    runs up to 100 % and the dialog ends with 1; when the dialog goes first (Cancel, Escape, the
    close button), the thread is stopped. Everything but setProgress and setStatusMessage runs on
    the message thread.
*/
class TaskWithProgressWindow : public juce::Thread, private juce::Timer
{
public:
    /** The interval of the display's steps. */
    static constexpr int tickMilliseconds = 100;

    /** How long the thread is given to stop. */
    static constexpr int stopTimeoutMilliseconds = 10000;

    /** A task whose dialog has that title; an indeterminate one shows a cycling bar. */
    explicit TaskWithProgressWindow (const juce::String& title, bool indeterminate = false);

    /** Stops the timer and the thread and ends a dialog still shown. */
    ~TaskWithProgressWindow() override;

    /** Starts the thread and shows the dialog over the parent (may be null); returns at once. */
    void launch (juce::Component* parent = nullptr);

    /** The progress as a fraction (1.0 is done). Any thread. */
    void setProgress (double fraction);

    /** The message shown above the bar. Any thread. */
    void setStatusMessage (const juce::String& text);

    /** The view in the dialog. */
    [[nodiscard]] TaskProgressView& getView() noexcept { return *view; }

    /** The dialog while it is shown, else null. */
    [[nodiscard]] Dialog* getDialog() const noexcept { return dialog.getComponent(); }

protected:
    /** Called when the dialog has gone while the thread still runs, before the thread is stopped. */
    virtual void dialogClosedWhileRunning() {}

    /** Called when the display has reached its end, with whether the task's thread had been started. */
    virtual void displayFinished (bool threadWasRunning) { juce::ignoreUnused (threadWasRunning); }

private:
    void timerCallback() override;

    std::shared_ptr<TaskProgressView> view;
    juce::Component::SafePointer<Dialog> dialog;
    juce::String title;
    bool threadStarted = false;

    std::mutex stateMutex;
    double progress = 0.0;
    juce::String statusMessage { "Running..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskWithProgressWindow)
};
} // namespace zq::View
