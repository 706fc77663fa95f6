#include "AnalyticsTestSupport.h"

#include <analytics/TZAnalytics.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
using dorvane::test::AnalyticsServices;
using dorvane::test::AnalyticsSinks;
using dorvane::test::object;
using dorvane::test::toJsonText;
using Sink = AnalyticsSinks::Sink;

/** The display probe as the rule states it: main display "display_primary_", others "display_<n>_". */
std::vector<std::pair<juce::String, juce::var>> expectedDisplayProperties()
{
    // A vector of pairs keeps the probe's order, which has to survive into the text comparison.
    std::vector<std::pair<juce::String, juce::var>> result;
    int n = 0;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        // The main display uses up a number as well: if it comes first, the next one is
        // "display_2_", not "display_1_".
        ++n;
        const auto prefix = display.isMain ? juce::String ("display_primary_") : "display_" + juce::String (n) + "_";
        char text[128];
        // Width and height are rounded before scaling, so 1536 by 864 at scale 1.25 gives "1920 x
        // 1080". With %g a whole number carries no decimals.
        std::snprintf (text, sizeof (text), "%g x %g",
                       juce::roundToInt (display.totalArea.getWidth()) * display.scale,
                       juce::roundToInt (display.totalArea.getHeight()) * display.scale);
        result.emplace_back (prefix + "dpi", display.dpi);
        result.emplace_back (prefix + "scale", display.scale);
        result.emplace_back (prefix + "resolution", juce::String (text));
    }

    // The count comes after all displays and stays a number; without displays it is the only
    // entry, with 0.
    result.emplace_back ("display_count", n);
    return result;
}

// Builds a new tree on each call. A juce::var only shares a reference to its object, so adding
// "product_id" to the expected tree would otherwise change the event being sent.
juce::var nestedProperties()
{
    // a = {b: 1, c: [10, {d: "x"}, [5]]}, installed_version = "2.0"
    juce::Array<juce::var> inner { 5 };
    juce::Array<juce::var> c { 10, object ({ { "d", "x" } }), juce::var (inner) };
    return object ({ { "a", object ({ { "b", 1 }, { "c", juce::var (c) } }) }, { "installed_version", "2.0" } });
}

TEST (AnalyticsPayloads, TheAmplitudeAndGa4BodiesAreExactlyAsTheServicesExpect)
{
    AnalyticsServices services;
    TZAnalytics hub (dorvane::test::makeTestConfig(), services.getEndpoints(), dorvane::test::makeTestCredentials(), 1000);

    // Stops the test here if the split went wrong, since the next lines index both trackers.
    ASSERT_EQ (hub.trackers.size(), 2u);
    EXPECT_EQ (hub.trackers[0]->getKind(), AmplitudeProgram);
    EXPECT_EQ (hub.trackers[1]->getKind(), Ga4Program);

    // The first time is the event's and the second the session's: they come back as Amplitude's
    // "time" and "session_id".
    AnalyticsEvent event { "installNormal", nestedProperties(), 1700000000123, 1700000000000 };
    const auto deliveries = hub.send (event, true, true);
    ASSERT_EQ (deliveries.size(), 2u);
    // Waiting for both results first makes sure the sinks have their requests before these are
    // read below.
    EXPECT_TRUE (deliveries[0].get());
    EXPECT_TRUE (deliveries[1].get());

    // Amplitude: the nested properties stay as they are, plus the extra "product_id".
    juce::DynamicObject::Ptr amplitudeUser (new juce::DynamicObject());

    // DynamicObject keeps the order of insertion, so the display values have to be set before the
    // fixed ones.
    for (const auto& [name, value] : expectedDisplayProperties())
        amplitudeUser->setProperty (name, value);

    amplitudeUser->setProperty ("product_id", "KPX100");
    amplitudeUser->setProperty ("language", "de");
    amplitudeUser->setProperty ("user_id", "user-42");
    // The configuration never sets an email, yet the member is written, as null. GA4's user
    // properties leave it out.
    amplitudeUser->setProperty ("email", juce::var());

    auto amplitudeProperties = nestedProperties();
    amplitudeProperties.getDynamicObject()->setProperty ("product_id", "KPX100");

    // Unset and empty fields differ here: "os_version" is null, "device_manufacturer" is "". The
    // language appears both in the event and in the user properties.
    const auto amplitudeEvent = object ({ { "user_id", "user-42" },
                                          { "device_id", "device-abc" },
                                          { "session_id", juce::int64 (1700000000000) },
                                          { "event_type", "installNormal" },
                                          { "event_properties", amplitudeProperties },
                                          { "ip", "$remote" },
                                          { "time", juce::int64 (1700000000123) },
                                          { "app_version", "1.2.0.024" },
                                          { "platform", "Desktop" },
                                          { "os_name", "Linux" },
                                          { "os_version", juce::var() },
                                          { "device_manufacturer", "" },
                                          { "device_model", "Test CPU" },
                                          { "language", "de" },
                                          { "user_properties", juce::var (amplitudeUser.get()) } });
    // Even a single event travels in an array, because the same body carries whole batches.
    const auto amplitudeBody = object ({ { "api_key", "0123456789abcdef0123456789abcdef" }, { "events", juce::Array<juce::var> { amplitudeEvent } } });

    const auto amplitudeRequests = services.sinks->getRequests (Sink::amplitude);
    ASSERT_EQ (amplitudeRequests.size(), 1u);
    EXPECT_EQ (amplitudeRequests[0].body, toJsonText (amplitudeBody));
    // Amplitude's key is in the body, so the address has no query; GA4 carries its key and secret
    // as query parameters instead.
    EXPECT_EQ (amplitudeRequests[0].query, "");
    EXPECT_EQ (amplitudeRequests[0].getHeader ("Content-Type"), "application/json");
    EXPECT_EQ (amplitudeRequests[0].getHeader ("Accept"), "*/*");

    // GA4: nested objects flattened to text, the inner array dropped, then the engagement time
    // and the extra properties in the configuration's order.
    juce::DynamicObject::Ptr ga4User (new juce::DynamicObject());

    // GA4 wants each user property wrapped in an object with a "value" member.
    for (const auto& [name, value] : expectedDisplayProperties())
        ga4User->setProperty (name, object ({ { "value", value } }));

    ga4User->setProperty ("product_id", object ({ { "value", "KPX100" } }));
    ga4User->setProperty ("language", object ({ { "value", "de" } }));
    ga4User->setProperty ("region", object ({ { "value", "AT" } }));

    // Names are the path joined with underscores, array positions included: a.b gives "a_b", c[0]
    // gives "a_c_0" and c[1].d gives "a_c_1_d". The 5 in c[2] sits in an array directly inside an
    // array and leaves no entry. Flattened numbers become text, but the engagement time stays a
    // number.
    const auto params = object ({ { "a_b", "1" },
                                  { "a_c_0", "10" },
                                  { "a_c_1_d", "x" },
                                  { "installed_version", "2.0" },
                                  { "engagement_time_msec", 1000 },
                                  { "product_id", "KPX100" },
                                  { "platform", "Desktop" },
                                  { "app_version", "1.2.0.024" } });
    // Milliseconds times 1000 give the microseconds GA4 expects: 1700000000123 becomes
    // 1700000000123000, which needs 64 bits.
    const auto ga4Event = object ({ { "name", "installNormal" }, { "timestamp_micros", juce::int64 (1700000000123000) }, { "params", params } });
    const auto ga4Body = object ({ { "client_id", "device-abc" },
                                   { "user_id", "user-42" },
                                   { "events", juce::Array<juce::var> { ga4Event } },
                                   { "user_properties", juce::var (ga4User.get()) } });

    const auto ga4Requests = services.sinks->getRequests (Sink::ga4);
    ASSERT_EQ (ga4Requests.size(), 1u);
    EXPECT_EQ (ga4Requests[0].body, toJsonText (ga4Body));
    ASSERT_EQ (ga4Requests[0].parameters.size(), 2u);
    EXPECT_EQ (ga4Requests[0].parameters[0], (std::pair<std::string, std::string> { "measurement_id", "G-PROGRAM123" }));
    EXPECT_EQ (ga4Requests[0].parameters[1], (std::pair<std::string, std::string> { "api_secret", "Prog_secret-0123456789A" }));
    EXPECT_EQ (ga4Requests[0].getHeader ("Content-Type"), "application/json");
}

TEST (AnalyticsPayloads, AnEmptyUserIdAndABatchOfThreeAndEmptyNames)
{
    AnalyticsServices services;
    TZAnalytics hub (dorvane::test::makeTestConfig (""), services.getEndpoints(), dorvane::test::makeTestCredentials(), 1000);

    // Nothing is posted for an empty batch, nor for an event without a name.
    EXPECT_TRUE (hub.trackers[0]->sendBatch (hub.webClient, {}));
    // Having nothing to post counts as success, so the delivery yields true rather than false.
    EXPECT_TRUE (hub.send ({ "", {}, 1, 1 }, true, true)[0].get());
    EXPECT_TRUE (services.server.getRequests().empty());

    // The events stay in the trackers' batches until flushAll. Their times are 100, 101 and 102,
    // which lets the check below recognise the third one.
    for (int i = 0; i < 3; ++i)
        hub.send ({ "installNormal", {}, 100 + i, 7 }, false, false);

    // An unnamed event must not enter a batch either, or the bodies would hold four events instead
    // of three.
    hub.send ({ "", {}, 200, 7 }, false, false);

    // Each tracker has its own copy: changing one leaves the other.
    hub.trackers[0]->batch[0].properties = object ({ { "changed", true } });
    EXPECT_TRUE (hub.trackers[1]->batch[0].properties.isVoid());

    EXPECT_TRUE (hub.flushAll());

    const auto amplitude = juce::JSON::parse (juce::String (services.sinks->getBodies (Sink::amplitude).at (0)));
    ASSERT_EQ (amplitude["events"].size(), 3);
    // An empty user id is still sent to Amplitude as "", while GA4 gets no "user_id" member at
    // all.
    EXPECT_EQ (amplitude["events"][0]["user_id"].toString(), "");
    EXPECT_TRUE (amplitude["events"][0].hasProperty ("user_id"));
    // The body is built from the batch as it stands at the flush, so the change made after
    // queueing is sent.
    EXPECT_EQ (amplitude["events"][0]["event_properties"]["changed"], juce::var (true));
    EXPECT_EQ (static_cast<juce::int64> (amplitude["events"][2]["time"]), 102);

    const auto ga4 = juce::JSON::parse (juce::String (services.sinks->getBodies (Sink::ga4).at (0)));
    ASSERT_EQ (ga4["events"].size(), 3);
    EXPECT_FALSE (ga4.hasProperty ("user_id"));
    // A delivered batch is emptied, so another flush would not send the same events again.
    EXPECT_TRUE (hub.trackers[0]->batch.empty());
}

TEST (AnalyticsPoster, NoRedirectIsFollowedAndRefusalsAndOtherKindsAreReported)
{
    AnalyticsServices services;
    // This handler takes the place of the sink on the Amplitude path. The redirect's target would
    // answer 200, so following it would show up both as a success and as a second request.
    services.server.on ("POST", AnalyticsSinks::amplitudePath, dorvane::test::StandInServer::Reply::redirect (302, "/elsewhere"));
    services.server.on ("POST", "/elsewhere", dorvane::test::StandInServer::Reply::empty (200));

    TZWebClient client (services.getEndpoints(), dorvane::test::makeTestCredentials(), nullptr, 1000);
    auto config = dorvane::test::makeTestConfig();

    config.trackerKind = AmplitudeProgram;
    EXPECT_FALSE (client.post (config, object ({ { "x", 1 } }), true).get());
    EXPECT_EQ (services.server.getRequests().size(), 1u);

    // A product code that matches no product still sends GA4, with empty values.
    services.sinks->setBehaviour (AnalyticsSinks::Sink::ga4, AnalyticsSinks::Behaviour::refuse);
    // The test configuration's product code is "KPX100", for which the lookup finds neither key
    // nor secret.
    config.trackerKind = Ga4ByProduct;
    EXPECT_FALSE (client.post (config, object ({ { "y", 2 } }), true).get());
    const auto ga4 = services.sinks->getRequests (Sink::ga4).at (0);
    ASSERT_EQ (ga4.parameters.size(), 2u);
    EXPECT_EQ (ga4.parameters[0], (std::pair<std::string, std::string> { "measurement_id", "" }));
    EXPECT_EQ (ga4.parameters[1], (std::pair<std::string, std::string> { "api_secret", "" }));

    // The combined kind has no endpoint of its own; the hub splits it before posting. Given to the
    // client directly it fails without a request, so the total stays at one Amplitude and one GA4
    // post.
    config.trackerKind = AmplitudeAndGa4;
    EXPECT_FALSE (client.post (config, object ({ { "x", 1 } }), true).get());
    EXPECT_TRUE (client.getEndpoint (AmplitudeAndGa4).isEmpty());
    EXPECT_EQ (services.server.getRequests().size(), 2u);
}

TEST (AnalyticsPoster, AsynchronousPostsAreBoundedAndCanBeWaitedFor)
{
    AnalyticsServices services;
    services.sinks->setBehaviour (Sink::amplitude, AnalyticsSinks::Behaviour::drop);

    // Declared outside the block so that the deliveries outlive the client and can be read after
    // it is gone.
    std::vector<TZWebClient::Delivery> deliveries;
    {
        TZWebClient client (services.getEndpoints(), dorvane::test::makeTestCredentials(), nullptr, 1000);
        auto config = dorvane::test::makeTestConfig();
        config.trackerKind = AmplitudeProgram;

        for (int i = 0; i < TZWebClient::maxAsyncPosts + 2; ++i)
            deliveries.push_back (client.post (config, object ({ { "i", i } }), false));

        // At most, not exactly: a post may already have ended by the time the count is read.
        EXPECT_LE (client.getRunningAsyncPosts(), TZWebClient::maxAsyncPosts);

        // The two beyond the bound are refused at once.
        for (size_t i = TZWebClient::maxAsyncPosts; i < deliveries.size(); ++i)
            EXPECT_FALSE (deliveries[i].get());

        // The sink never answers: the client's time-out ends every post.
        EXPECT_TRUE (client.waitForAsyncPosts (60000));
        EXPECT_EQ (client.getRunningAsyncPosts(), 0);
    }

    // The two refused deliveries are read a second time here, so a Delivery must allow get() more
    // than once.
    for (auto& delivery : deliveries)
        EXPECT_FALSE (delivery.get());
}
} // namespace
