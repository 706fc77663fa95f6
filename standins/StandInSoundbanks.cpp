/*
 * Answers inventory requests from a document, an entity tag and a queue of scripted replies, all
 * guarded by one mutex. A request is counted first; then the oldest scripted reply wins, then a
 * 304 for a matching tag, and otherwise the document goes out.
 */
#include "StandInSoundbanks.h"

namespace dorvane::test
{
void SoundbankInventoryService::setDocument (std::string json)
{
    const std::lock_guard<std::mutex> lock (mutex);
    document = std::move (json);
    // The quotes are part of the tag. The increment comes first, so the first call gives "inv-1",
    // distinct from the initial "inv-0".
    entityTag = "\"inv-" + std::to_string (++version) + "\"";
}

void SoundbankInventoryService::setEntityTag (std::string tag)
{
    const std::lock_guard<std::mutex> lock (mutex);
    entityTag = std::move (tag);
}

std::string SoundbankInventoryService::getEntityTag() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return entityTag;
}

void SoundbankInventoryService::scriptReply (Reply reply)
{
    const std::lock_guard<std::mutex> lock (mutex);
    scripted.push_back (std::move (reply));
}

int SoundbankInventoryService::countRequests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return requests;
}

int SoundbankInventoryService::countNotModified() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return notModified;
}

SoundbankInventoryService::Reply SoundbankInventoryService::answer (const Request& request)
{
    const std::lock_guard<std::mutex> lock (mutex);
    ++requests;

    if (! scripted.empty())
    {
        auto reply = std::move (scripted.front());
        scripted.pop_front();
        return reply;
    }

    // Without the emptiness check, a request with no If-None-Match header would equal an empty tag
    // and get a 304.
    if (! entityTag.empty() && request.getHeader ("If-None-Match").value_or ("") == entityTag)
    {
        ++notModified;
        return Reply::empty (304).withHeader ("ETag", entityTag);
    }

    auto reply = Reply::json (200, document);
    return entityTag.empty() ? reply : reply.withHeader ("ETag", entityTag);
}

void addSoundbankInventory (StandInServer& server, std::shared_ptr<SoundbankInventoryService> service, const std::string& basePath)
{
    // The handler captures its own shared_ptr, so the service lives at least as long as the
    // handler.
    server.on ("GET", basePath + "/v4.3/soundbanks", [service] (const StandInServer::RecordedRequest& request) {
        return service->answer (request);
    });
}
} // namespace dorvane::test
