#pragma once

#include "StandInServer.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace dorvane::test
{
/**
    The platform's sound-bank inventory: GET basePath + "/v4.3/soundbanks" answers the document
    with its entity tag (ETag), or 304 without a body when the request's If-None-Match names the
    current tag. Every change of the document makes a new tag unless the test sets one. Scripted
    replies (error bodies, non-JSON answers) go in front of the next requests, in order.
    Thread-safe: the route runs on the server's threads.
*/
class SoundbankInventoryService
{
public:
    using Reply = StandInServer::Reply;
    using Request = StandInServer::RecordedRequest;

    /** Replaces the document; its tag becomes a new one ("\"inv-<n>\""). */
    void setDocument (std::string json);

    /** Replaces the current tag (empty: answers carry no ETag). */
    void setEntityTag (std::string tag);

    /** The current tag. */
    [[nodiscard]] std::string getEntityTag() const;

    /** The next request gets this reply instead of the normal answer (queued in order). */
    void scriptReply (Reply reply);

    /** How many requests arrived, and how many of them were answered 304. */
    [[nodiscard]] int countRequests() const;
    [[nodiscard]] int countNotModified() const;

    /** The route's answer. */
    Reply answer (const Request& request);

private:
    mutable std::mutex mutex;
    std::string document { R"({"soundbanks":[]})" };
    std::string entityTag { "\"inv-0\"" };
    int version = 0;
    int requests = 0;
    int notModified = 0;
    std::deque<Reply> scripted;
};

/** Installs the inventory route under basePath (the API's base path). */
void addSoundbankInventory (StandInServer& server, std::shared_ptr<SoundbankInventoryService> service, const std::string& basePath = "/api");
} // namespace dorvane::test
