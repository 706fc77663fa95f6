/*
 * Starts an older build's record; the other members keep their in-class defaults.
 */
#include "BuildInfo.h"

namespace zq::Features::Update
{
BuildInfo::BuildInfo (ClientId product) :
    productClientId (product),
    channel (Channel::Rollback)
{
}
} // namespace zq::Features::Update
