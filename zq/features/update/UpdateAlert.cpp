#include "UpdateAlert.h"

namespace zq::Features::Update
{
juce::Component* UpdateAlert::findMainDocumentWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (auto i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
            return window;

    return nullptr;
}

void UpdateAlert::show (const juce::String& title, const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (title)
                             .withMessage (text)
                             .withButton ("OK")
                             .withAssociatedComponent (findMainDocumentWindow());

    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace zq::Features::Update
