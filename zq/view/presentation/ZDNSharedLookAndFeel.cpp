#include "ZDNSharedLookAndFeel.h"

#include <stdexcept>

namespace zq::View::Presentation
{
ZDNSharedLookAndFeel& GetLookAndFeel()
{
    if (auto* shared = dynamic_cast<ZDNSharedLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()))
        return *shared;

    throw std::runtime_error ("zq::View::Presentation::GetLookAndFeel(): Cannot cast default L&F to requested type.");
}
} // namespace zq::View::Presentation
