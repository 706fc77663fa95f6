#pragma once

#include "LookAndFeel.h"

namespace zq::View::Presentation
{
/**
    The look-and-feel shared by the family's programs; each program derives its own from it.
    It is installed as the desktop's default before any window exists.
*/
class ZDNSharedLookAndFeel : public LookAndFeel
{
public:
    ZDNSharedLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDNSharedLookAndFeel)
};

/**
    The desktop's default look-and-feel as the shared one (the desktop is created when there is
    none yet). Throws std::runtime_error when the default look-and-feel is of another class.
*/
ZDNSharedLookAndFeel& GetLookAndFeel();
} // namespace zq::View::Presentation
