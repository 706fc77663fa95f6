#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorvane::test
{
/** The most recently added top-level component of that class on the desktop, or null. */
template <typename ComponentType>
ComponentType* findDesktopComponent()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* component = dynamic_cast<ComponentType*> (desktop.getComponent (i)))
            return component;

    return nullptr;
}
} // namespace dorvane::test
