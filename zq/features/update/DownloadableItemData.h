#pragma once

#include "CatalogTypes.h"

#include <string>

namespace zq::Features::Update
{
/** One item of a product in the versions document, offered to the update listeners before it becomes a build. */
struct DownloadableItemData
{
    Channel channel = Channel::Unknown; ///< the item's channel
    std::string channelKey; ///< the channel's member name in the product object ("addOns" for an add-on), UTF-8
    std::string addOnKey; ///< an add-on's key; empty otherwise (UTF-8)
    std::string installedVersion; ///< empty from the walk; a listener may fill it (UTF-8)
};
} // namespace zq::Features::Update
