/*
 * Keeps a local copy of the soundbank list in step with the server, and sends JSON bodies for
 * other requests. The list is asked for with the stored entity tag, so an unchanged list ends the
 * work early. A new list replaces the old file first; then the folders of entries that are gone
 * are removed, and missing per-soundbank documents are written. Both requests record their HTTP
 * status and a 0 or 1 result through setOutcome, and the inventory download later reads its return
 * value back from there.
 */
#include "ApiClient.h"
#include "SoundbankPaths.h"

#include <zq/utils/JsonText.h>
#include <zq/utils/ScopedTemporaryFile.h>

namespace zq::VQAPI
{
namespace
{
// Accepts both entry forms: an object with a "slug" property, or a plain value that is itself the
// slug. An object without the property gives an empty string.
juce::String slugOf (const juce::var& entry)
{
    return entry.isObject() ? entry.getProperty ("slug", {}).toString() : entry.toString();
}

/** The "soundbanks" array of a document; empty when it has none. */
juce::Array<juce::var> entriesOf (const juce::var& document)
{
    if (const auto* list = document.getProperty ("soundbanks", {}).getArray())
        return *list;

    return {};
}

/** Equal JSON values (the framework compares objects by identity). */
bool sameJson (const juce::var& a, const juce::var& b)
{
    // Compares the one-line texts, so the order of properties counts as well as their values.
    return juce::JSON::toString (a, true) == juce::JSON::toString (b, true);
}

/** The framework's default JSON text of the value and a closing zero byte (its string writer). */
bool writeJsonDocument (const juce::File& file, const juce::var& value)
{
    // FileOutputStream appends to an existing file, so an old document has to go first or the new
    // text would follow it.
    if (file.exists() && ! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);

    if (out.failedToOpen())
        return false;

    out.writeString (juce::JSON::toString (value));
    // Flushed before the status is read, so that an error in writing the buffered bytes is still
    // seen.
    out.flush();
    return out.getStatus().wasOk();
}

juce::String findHeader (const juce::StringPairArray& headers, const juce::String& name)
{
    // Keys and values are parallel arrays, so the index of the matching key also finds its value.
    // A missing header gives an empty string.
    const auto& keys = headers.getAllKeys();

    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].trim().equalsIgnoreCase (name))
            return headers.getAllValues()[i].trim();

    return {};
}
} // namespace

int ApiClient::DownloadSoundbanksInventory (const juce::File& folder)
{
    const auto inventoryFile = folder.getChildFile ("soundbanks.json");
    const auto tagFile = folder.getChildFile ("soundbanks.etag");
    const auto storedTag = tagFile.existsAsFile() ? tagFile.loadFileAsString().trim() : juce::String();

    RequestHeaderOptions headerOptions;
    headerOptions.contentType = "application/json";
    auto headers = buildRequestHeaders (false, false, headerOptions);

    // Line breaks inside the stored tag are dropped because they would end this header and begin
    // another.
    if (storedTag.isNotEmpty())
        headers << "\r\nIf-None-Match: " << storedTag.removeCharacters ("\r\n");

    // Resets the status to 0 for the new request but passes the last error through unchanged.
    setOutcome (0, getLastError());
    SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::DownloadSoundbanksInventory", simulatedDelayMs);

    int status = 0;
    juce::StringPairArray responseHeaders;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withExtraHeaders (headers)
                             .withConnectionTimeoutMs (2 * requestTimeoutMs)
                             .withNumRedirectsToFollow (5)
                             .withStatusCode (&status)
                             .withResponseHeaders (&responseHeaders)
                             .withHttpRequestCmd ("GET");

    auto stream = getSoundbanksUrl().createInputStream (options);

    // Tested before the stream, because an answer of 304 needs no body and is a success even when
    // no stream was made. The files and folders stay as they are.
    if (status == 304)
    {
        setOutcome (status, 0);
        return 0;
    }

    if (stream == nullptr)
    {
        setOutcome (status, 1);
        return 1;
    }

    // A stream without a status code (0) is recorded as 0, just like a status that isSuccess
    // accepts; other statuses are recorded as 1.
    setOutcome (status, status == 0 || isSuccess (status) ? 0 : 1);
    const auto body = stream->readEntireStreamAsString();
    stream.reset();

    const auto document = readErrorResponse (body);

    if (! isSuccess (getLastError()))
        return document.isVoid() ? 404 : getLastError();

    // The inventory goes in beside the old one and then replaces it, and the entity tag follows
    // only once the inventory is in place: a failed write leaves no tag that would keep the
    // next request from fetching the inventory again.
    const auto oldEntries = inventoryFile.existsAsFile() ? entriesOf (zq::Utils::JsonText::parse (inventoryFile.loadFileAsString())) : juce::Array<juce::var>();
    zq::Utils::ScopedTemporaryFile newInventory (folder.getChildFile ("soundbanks.json.new"));

    // The folder comes first because the temporary file is written into it. Failure of any step
    // returns before the tag is changed or a soundbank folder is deleted.
    if (! folder.createDirectory() || ! writeJsonDocument (newInventory.getFile(), document) || ! newInventory.commitTo (inventoryFile))
    {
        setOutcome (getLastStatus(), 1);
        return 1;
    }

    const auto tag = findHeader (responseHeaders, "ETag");

    if (tag.isNotEmpty())
        tagFile.replaceWithText (tag, false, false, "\n");
    else
        tagFile.deleteFile(); // a tag of an older inventory no longer describes this one

    const auto newEntries = entriesOf (document);

    for (const auto& old : oldEntries)
    {
        // An entry with any changed field no longer matches, so its folder is removed with all its
        // contents and the next loop can write the new entry.
        const auto stillListed = std::any_of (newEntries.begin(), newEntries.end(), [&old] (const juce::var& entry) { return sameJson (entry, old); });

        if (stillListed)
            continue;

        const auto soundbankFolder = SoundbankPaths::childInside (folder, slugOf (old));

        if (soundbankFolder != juce::File() && soundbankFolder.isDirectory())
            soundbankFolder.deleteRecursively();
    }

    for (const auto& entry : newEntries)
    {
        // A deprecated entry gets no new document, but a folder it already has is not removed
        // here. Plain slug entries have no such property and count as current.
        if (static_cast<bool> (entry.getProperty ("isDeprecated", false)))
            continue;

        const auto slug = slugOf (entry);
        const auto soundbankFolder = SoundbankPaths::childInside (folder, slug);

        if (soundbankFolder == juce::File())
            continue;

        const auto soundbankDocument = SoundbankPaths::childInside (soundbankFolder, slug + ".json");

        // An existing document is not overwritten.
        if (soundbankDocument == juce::File() || soundbankDocument.exists())
            continue;

        if (soundbankFolder.createDirectory())
            writeJsonDocument (soundbankDocument, entry);
    }

    return getLastError();
}

// Sends the body as JSON, with POST when no method is given; a void body adds no data. The text is
// returned for error statuses too, so callers must look at the recorded outcome. An empty string
// can mean either no stream or an empty answer.
juce::String ApiClient::postBodyParams (juce::URL url, const juce::var& body, const juce::String& headers, const juce::String& method)
{
    if (! body.isVoid())
        url = url.withPOSTData (juce::JSON::toString (body));

    setOutcome (0, getLastError());
    SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::postBodyParams", simulatedDelayMs);

    int status = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withExtraHeaders (headers)
                             .withHttpRequestCmd (method.isEmpty() ? juce::String ("POST") : method)
                             .withConnectionTimeoutMs (requestTimeoutMs)
                             .withNumRedirectsToFollow (5)
                             .withStatusCode (&status);

    auto stream = url.createInputStream (options);

    if (stream == nullptr)
    {
        setOutcome (status, 1);
        return {};
    }

    setOutcome (status, status == 0 || isSuccess (status) ? 0 : 1);
    return stream->readEntireStreamAsString();
}
} // namespace zq::VQAPI
