/*
 * Runs controllers one after another on the same queue file: ending a session offline saves the
 * unsent events, and the next startSession loads them again. The tests read and write the file
 * with QueueFileCodec instead of the program's own code, so a mistake made alike in saving and
 * loading cannot cancel itself out. Besides the round trip they cover odd and damaged content and
 * a queue above the size limit. The probe is switched off before each controller starts, which
 * keeps the events in the queue.
 */
#include "AnalyticsTestSupport.h"
#include "QueueFileCodec.h"

#include <analytics/KPXAnalyticsController.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/DeepJson.h>

#include <gtest/gtest.h>

namespace
{
using dorvane::test::AnalyticsSinks;
namespace Codec = dorvane::test::QueueFileCodec;

// Adds nothing to the fixture and only gives these tests their suite name. Each test gets a fresh
// fixture, with its own private home and server.
class AnalyticsQueueFile : public dorvane::test::AnalyticsControllerTest
{
};

TEST_F (AnalyticsQueueFile, AnOfflineEndWritesTheEventsInTheFileFormatAndTheNextStartReadsThem)
{
    services.setOnline (false);
    juce::int64 sessionId = 0;

    {
        auto controller = makeController();
        EXPECT_EQ (controller->getQueueFile(), queueFile());
        // Kept outside the block, because the controller is gone when the file is checked against
        // it.
        sessionId = controller->getHub().sessionStartMs;

        // The property with an empty name and the one with a void value must not reach the file;
        // the two others keep their order.
        controller->trackEvent ({ "installNormal", { { "installed_product_id", "ORVX100" }, { "", "dropped" }, { "void", juce::var() }, { "installed_version", "2.0.1" } }, 0 });
        controller->trackEvent ({ "installRollback", {}, 0 });
        controller->trackEvent ({ "", { { "a", 1 } }, 0 });

        // The folder is made when missing.
        ASSERT_FALSE (queueFile().getParentDirectory().exists());
        controller->endSession();
    }

    const auto content = readQueueFile();
    // The content is a single line without a line break at the end.
    EXPECT_EQ (content.find_first_of ("\r\n"), std::string::npos);
    // Saving leaves nothing but the queue file in the folder, no temporary file beside it.
    EXPECT_EQ (queueFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto plain = Codec::decode (content, dorvane::test::testQueueKey.toStdString());
    ASSERT_TRUE (plain.has_value());

    const auto json = juce::JSON::parse (juce::String (*plain));
    EXPECT_EQ (juce::JSON::toString (json), juce::String (*plain)); // the framework's default layout
    const auto* events = json["events"].getArray();
    ASSERT_NE (events, nullptr);
    ASSERT_EQ (events->size(), 2);

    const auto& first = events->getReference (0);
    // The members are checked by position, since their order is part of the file format.
    const auto members = first.getDynamicObject()->getProperties();
    ASSERT_EQ (members.size(), 4);
    EXPECT_EQ (members.getName (0).toString(), "key");
    EXPECT_EQ (members.getName (1).toString(), "value");
    EXPECT_EQ (members.getName (2).toString(), "timestamp");
    EXPECT_EQ (members.getName (3).toString(), "sessionId");
    EXPECT_EQ (first["key"].toString(), "installNormal");
    EXPECT_EQ (juce::JSON::toString (first["value"], true), R"({"installed_product_id": "ORVX100", "installed_version": "2.0.1"})");
    EXPECT_EQ (static_cast<juce::int64> (first["sessionId"]), sessionId);
    // The event was tracked with 0 as its last value, yet the file holds a time no earlier than
    // the session's start.
    EXPECT_GE (static_cast<juce::int64> (first["timestamp"]), sessionId);
    // An event without properties is saved with an empty object, not null.
    EXPECT_EQ (juce::JSON::toString (events->getReference (1)["value"], true), "{}");

    // A second run loads them with what they were saved with.
    auto next = makeController();
    // Still offline, so the loaded events stay pending and can be looked at.
    next->startSession();
    ASSERT_EQ (next->getPendingEvents().size(), 2u);
    EXPECT_EQ (next->getPendingEvents()[0].name, "installNormal");
    EXPECT_EQ (next->getPendingEvents()[0].sessionId, sessionId);
    // Loading keeps the saved time and session id and does not stamp the event anew.
    EXPECT_EQ (next->getPendingEvents()[0].timestamp, static_cast<juce::int64> (first["timestamp"]));
    // Loaded events are in the pending list and also in both trackers' batches.
    EXPECT_EQ (next->getHub().trackers[0]->batch.size(), 2u);
    EXPECT_EQ (next->getHub().trackers[1]->batch.size(), 2u);
}

TEST_F (AnalyticsQueueFile, AFileOfTheOriginalFormatReadsAndEmptyNamesAndOtherElementsAreSkipped)
{
    // Of the six elements three are loaded. The number 17, the empty key and the object without a
    // key are skipped, while a missing session id reads as 0.
    const std::string json = R"({"events": [{"key": "installEarlyAccess", "value": {"installed_version": "3.0"}, "timestamp": 1600000000001, "sessionId": 1600000000000},)"
                             R"( 17, {"key": "", "value": null, "timestamp": 5, "sessionId": 5}, {"value": {}}, {"key": "noSession", "timestamp": 9},)"
                             R"( {"key": "beyond64Bits", "timestamp": 1e999, "sessionId": -1e300}]})";
    // The controller makes this folder only when it saves, so a test that puts a file there first
    // has to make it.
    ASSERT_TRUE (queueFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (queueFile().replaceWithText (Codec::encode (json, dorvane::test::testQueueKey.toStdString()), false, false, "\n"));

    services.setOnline (false);
    auto controller = makeController();
    controller->startSession();

    const auto& pending = controller->getPendingEvents();
    ASSERT_EQ (pending.size(), 3u);
    EXPECT_EQ (pending[0].name, "installEarlyAccess");
    EXPECT_EQ (pending[0].timestamp, 1600000000001);
    EXPECT_EQ (pending[0].sessionId, 1600000000000);
    EXPECT_EQ (pending[0].properties["installed_version"].toString(), "3.0");
    EXPECT_EQ (pending[1].name, "noSession");
    EXPECT_EQ (pending[1].sessionId, 0);
    EXPECT_EQ (pending[2].name, "beyond64Bits");
    EXPECT_EQ (pending[2].timestamp, 0) << "a number no 64 bits hold reads as none";
    EXPECT_EQ (pending[2].sessionId, 0);

    // Saved again: the events without a session id are not, nor the start event, which the
    // sinks took.
    ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
    // The wait above has to come first: a start event not yet taken by the sinks could still be
    // saved and spoil the count below.
    controller->endSession();

    const auto saved = decodeQueueFile();
    // Three events were pending, but two of them have session id 0 and are left out.
    ASSERT_EQ (saved["events"].size(), 1);
    EXPECT_EQ (saved["events"][0]["key"].toString(), "installEarlyAccess");
}

TEST_F (AnalyticsQueueFile, AFileThatCannotBeReadIsIgnoredAndReplacedAtTheNextSave)
{
    // Each entry fails at a different step. "16.ABC" has 3 characters where 16 bytes need (16 * 8
    // + 5) / 6 = 22; the starred one has all 22, but none from the alphabet; "-8" has the 11
    // characters that 8 bytes need, so only the sign is wrong. The enciphered ones decode but are
    // not JSON, have no array under "events", are nested too deeply or were made with another key.
    const std::string damaged[] {
        "",
        "garbage",
        "999999999999.ABC",
        "16.ABC",
        "-8.AAAAAAAAAAA",
        "16." + std::string (22, '*'),
        Codec::encode ("not json at all", dorvane::test::testQueueKey.toStdString()),
        Codec::encode (R"({"events": {"key": "x"}})", dorvane::test::testQueueKey.toStdString()),
        Codec::encode (R"({"events": [{"key": "x", "sessionId": 1}], "b":)" + dorvane::test::deeplyNestedJson (100000) + "}", dorvane::test::testQueueKey.toStdString()),
        Codec::encode (R"({"events": [{"key": "x", "sessionId": 1}]})", "00000000-0000-0000-0000-000000000000"),
        std::string ("\xff\xfe\x00\x01", 4),
    };

    ASSERT_TRUE (queueFile().getParentDirectory().createDirectory());

    for (const auto& content : damaged)
    {
        // Written as raw bytes, because the last entry holds a zero byte and is not valid text.
        ASSERT_TRUE (queueFile().replaceWithData (content.data(), content.size()));
        services.setOnline (false);

        auto controller = makeController();
        controller->startSession();
        // A file is taken whole or not at all: the deeply nested one begins with a proper event,
        // and even that is not loaded.
        EXPECT_TRUE (controller->getPendingEvents().empty()) << content;

        controller->trackEvent ({ "installNormal", {}, 0 });
        controller->endSession();

        const auto saved = decodeQueueFile();
        // Exactly one event shows that the save replaced the damaged content and carried nothing
        // over from it.
        ASSERT_EQ (saved["events"].size(), 1) << content;
        EXPECT_EQ (saved["events"][0]["key"].toString(), "installNormal");
    }
}
} // namespace

namespace
{
TEST_F (AnalyticsQueueFile, AQueueTooLargeToBeReadBackIsWrittenWithoutItsOldestEvents)
{
    // About 11 MiB of file text: more than a start reads back.
    services.setOnline (false);
    // 700 events with 12000 characters each make 8.4 million bytes, and six bits per character
    // stretch them by a third to about 11.2 million.
    constexpr int numEvents = 700;
    const juce::String filler = juce::String::repeatedString ("x", 12000);

    {
        auto controller = makeController();

        // Each event carries its index as the version, so the check at the end can tell which ones
        // were kept.
        for (int i = 0; i < numEvents; ++i)
            controller->trackEvent ({ "installNormal", { { "installed_version", juce::String (i) }, { "notes", filler } }, 0 });

        controller->endSession();
    }

    ASSERT_TRUE (queueFile().existsAsFile());
    EXPECT_LE (queueFile().getSize(), AnalyticsController::maximumQueueFileBytes);
    // The lower bound keeps the trimming from dropping far more than it has to: the file must stay
    // above nine tenths of the limit.
    EXPECT_GT (queueFile().getSize(), AnalyticsController::maximumQueueFileBytes * 9 / 10);

    // What was written is what the next start reads: the newest events, in order.
    auto next = makeController();
    next->startSession();
    const auto& pending = next->getPendingEvents();
    ASSERT_GT (pending.size(), 0u);
    ASSERT_LT (pending.size(), static_cast<size_t> (numEvents));

    // If 500 of the 700 were loaded, the first would have to be number 200 and the last 699. A
    // gap, a changed order or a lost newest event breaks that run.
    const auto firstKept = numEvents - static_cast<int> (pending.size());

    for (size_t i = 0; i < pending.size(); ++i)
        ASSERT_EQ (pending[i].properties["installed_version"].toString(), juce::String (firstKept + static_cast<int> (i)));
}
} // namespace
