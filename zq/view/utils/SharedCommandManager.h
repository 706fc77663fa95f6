#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Utils
{
/**
    The library's shared application command manager, through which its buttons trigger commands
    (the help buttons of dialogs trigger their help id). Made on first use, deleted at the
    framework's shutdown; nothing registers commands with it in this program. Message thread only.
*/
[[nodiscard]] juce::ApplicationCommandManager& getSharedCommandManager();
} // namespace zq::View::Utils
