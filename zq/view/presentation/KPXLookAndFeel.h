#pragma once

#include "ZDNSharedLookAndFeel.h"

namespace KPX::Presentation
{
/** Dorvane's own look-and-feel, on the family's shared one. */
class KPXLookAndFeel : public zq::View::Presentation::ZDNSharedLookAndFeel
{
public:
    KPXLookAndFeel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPXLookAndFeel)
};
} // namespace KPX::Presentation
