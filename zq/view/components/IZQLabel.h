#pragma once

#include "IZQControl.h"

namespace zq::View::Components
{
/** The interface of the control family's label; it offers what every control offers. */
class IZQLabel : public virtual IZQControl
{
public:
    ~IZQLabel() override = default;
};
} // namespace zq::View::Components
