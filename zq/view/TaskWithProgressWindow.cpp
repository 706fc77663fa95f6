/*
 * Joins a worker thread to a modal progress dialog through a progress value and a message guarded
 * by stateMutex. The setters only store them; each timer tick checks whether dialog and thread
 * still exist, then updates the view or ends the task.
 */
#include <zq/view/TaskWithProgressWindow.h>

namespace zq::View
{
TaskWithProgressWindow::TaskWithProgressWindow (const juce::String& dialogTitle, bool indeterminate) :
    juce::Thread (dialogTitle),
    view (std::make_shared<TaskProgressView> (indeterminate)),
    title (dialogTitle)
{
}

TaskWithProgressWindow::~TaskWithProgressWindow()
{
    stopTimer();
    stopThread (stopTimeoutMilliseconds);

    // The dialog is deleted later by the framework, and its shared reference keeps the view alive
    // until then.
    if (auto* shown = dialog.getComponent())
        shown->exitModalState (0);
}

void TaskWithProgressWindow::launch (juce::Component* parent)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Dialog::showModal (parent, title, view, false, nullptr, {});
    // showModal returns no dialog, so it is found through the view's parents. The safe pointer
    // turns null once the dialog is deleted, which timerCallback relies on.
    dialog = view->findParentComponentOfClass<Dialog>();

    threadStarted = startThread();
    startTimer (tickMilliseconds);
}

void TaskWithProgressWindow::setProgress (double fraction)
{
    const std::scoped_lock lock (stateMutex);
    progress = fraction;
}

void TaskWithProgressWindow::setStatusMessage (const juce::String& text)
{
    const std::scoped_lock lock (stateMutex);
    statusMessage = text;
}

void TaskWithProgressWindow::timerCallback()
{
    auto* shown = dialog.getComponent();

    if (shown == nullptr)
    {
        stopTimer();

        if (isThreadRunning())
        {
            dialogClosedWhileRunning();
            // This blocks the message thread for up to 10 seconds, so run should check
            // threadShouldExit() often.
            stopThread (stopTimeoutMilliseconds);
        }

        return;
    }

    if (isThreadRunning())
    {
        if (shown->isVisible())
        {
            const std::scoped_lock lock (stateMutex);
            view->setProgress (progress);
            view->setMessage (statusMessage);
        }
    }
    else
    {
        {
            const std::scoped_lock lock (stateMutex);
            progress = 100.0;
        }

        // The view clamps anything from 1.0 up to 100 %.
        view->setProgress (100.0);
    }

    view->advanceDisplay();

    // From a displayed 42 the bar needs 12 more ticks, about 1.2 seconds; an indeterminate view
    // ends at once.
    if (! isThreadRunning() && (view->getDisplayedValue() >= 100 || view->isIndeterminate()))
    {
        stopTimer();
        shown->exitModalState (1);
        displayFinished (threadStarted);
    }
}
} // namespace zq::View
