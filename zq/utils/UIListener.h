#pragma once

#include "Listener.h"

namespace zq::Utils
{
/** A listener that is only ever called on the message thread. */
template <typename Hint>
class UIListener : public Listener<Hint>
{
public:
    UIListener() :
        Listener<Hint> (1)
    {}
};
} // namespace zq::Utils
