/*
 * Supplies the identity implementation of the size converter, so painters can convert sizes
 * unconditionally.
 */
#include "IDpi.h"

namespace zq::View::Utils
{
namespace
{
class DefaultDpi final : public IDpi
{
public:
    int getDpi() const override { return 96; }
    Quad scaleOptionalBorder (const std::optional<Quad>& border) const override { return border.value_or (Quad {}); }
    Quad scaleBorder (const Quad& border) const override { return border; }
    float scaleLength (float length) const override { return length; }
    int scaleInt (int value) const override { return value; }
};
} // namespace

const IDpi& IDpi::GetDefault()
{
    // The object holds no data, so one constant instance can serve all callers.
    static const DefaultDpi instance;
    return instance;
}
} // namespace zq::View::Utils
