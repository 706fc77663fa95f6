#include "BroadcasterBase.h"

#include "ListenerLink.h"

namespace zq::Utils
{
BroadcasterBase::~BroadcasterBase()
{
    // Deliveries still on their way from this broadcaster see it as gone and drop themselves.
    for (const auto& link : state->close())
        link->removeBroadcaster (state.get());
}
} // namespace zq::Utils
