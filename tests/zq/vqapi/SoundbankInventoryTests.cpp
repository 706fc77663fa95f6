/*
 * Checks how the sound-bank inventory is fetched, mirrored to disk, parsed and cached. The client
 * requests it with the stored tag, then writes soundbanks.json, the tag and one folder with a
 * document per current slug, and deletes the folders of entries that changed or left.
 * SoundbankInventory sorts the JSON into tables of slugs, filter titles and program changes. The
 * coordinator puts a single running download, broadcasts and a reloaded cache on top. Many tests
 * download twice, because the files of the first run decide what the second one does.
 */
#include "SoundbankTestSupport.h"

#include <tests/support/DeepJson.h>

using namespace vqapi_test;
using zq::VQAPI::SoundbankInventory;

namespace
{
// Used to pick the inventory's requests out of the server's record; it has to match the path the
// client asks for, or the lists come back empty.
const std::string inventoryPath = "/api/v4.3/soundbanks";

TEST_F (SoundbankTest, TheInventoryIsStoredWithItsTagAndOneDocumentPerCurrentSoundbank)
{
    // An entry may be an object or just a slug as text. The deprecated entry and the one with an
    // empty slug must get no folder.
    inventory->setDocument (inventoryOf ({ entry ("drums"), R"({"slug":"old","isDeprecated":true})", R"("plain")", R"({"slug":""})" }));

    EXPECT_EQ (client.DownloadSoundbanksInventory (root), 200);

    const auto requests = requestsTo (inventoryPath);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_FALSE (requests[0].getHeader ("Authorization").has_value());
    // The root has no stored tag yet, so the first request must be unconditional; a 304 would
    // leave the client with nothing to store.
    EXPECT_FALSE (requests[0].getHeader ("If-None-Match").has_value());
    EXPECT_EQ (requests[0].getHeader ("Content-Type").value_or (""), "application/json");

    EXPECT_EQ (listRoot(), "drums drums/drums.json plain plain/plain.json soundbanks.etag soundbanks.json");
    EXPECT_EQ (root.getChildFile ("soundbanks.etag").loadFileAsString().toStdString(), inventory->getEntityTag());
    EXPECT_EQ (parse (root.getChildFile ("drums/drums.json")).getProperty ("slug", {}).toString(), "drums");

    // The framework's multi-line JSON text, closed by one zero byte.
    juce::MemoryBlock bytes;
    root.getChildFile ("soundbanks.json").loadFileAsData (bytes);
    // Guards the next line, which reads the last byte and needs a block that is not empty.
    ASSERT_GT (bytes.getSize(), 2u);
    EXPECT_EQ (bytes[bytes.getSize() - 1], 0);
    EXPECT_TRUE (bytes.toString().containsChar ('\n'));
}

TEST_F (SoundbankTest, AnUnchangedInventoryIsAnswered304AndNothingChanges)
{
    inventory->setDocument (inventoryOf ({ entry ("drums") }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);

    const auto stored = root.getChildFile ("soundbanks.json");
    // An old date makes any rewrite visible: had the file been written again, its year would no
    // longer be 2020.
    ASSERT_TRUE (stored.setLastModificationTime (juce::Time (2020, 1, 1, 0, 0)));
    // Deleted to show that an unchanged inventory ends the work early: documents missing from disk
    // are not written again.
    root.getChildFile ("drums/drums.json").deleteFile();

    // An unchanged inventory is reported as 0, not as the HTTP status 304.
    EXPECT_EQ (client.DownloadSoundbanksInventory (root), 0);
    EXPECT_EQ (inventory->countNotModified(), 1);
    EXPECT_EQ (requestsTo (inventoryPath).back().getHeader ("If-None-Match").value_or (""), inventory->getEntityTag());
    EXPECT_EQ (stored.getLastModificationTime().getYear(), 2020);
    EXPECT_FALSE (root.getChildFile ("drums/drums.json").exists());
}

TEST_F (SoundbankTest, ChangedAndRemovedEntriesLoseTheirFoldersUnchangedOnesKeepThem)
{
    inventory->setDocument (inventoryOf ({ entry ("keep"), entry ("change"), entry ("gone"), entry ("retire") }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);

    // The extra file shows whether a folder was deleted or merely had its document rewritten,
    // since no download would bring it back.
    for (const auto* slug : { "keep", "change", "gone", "retire" })
        ASSERT_TRUE (root.getChildFile (slug).getChildFile ("sample.wav").replaceWithText ("data"));

    // Against the first inventory, "keep" is identical, "change" gains a version, "gone" is absent
    // and "retire" turns deprecated.
    inventory->setDocument (inventoryOf ({ entry ("keep"), entry ("change", R"(,"version":2)"), R"({"slug":"retire","isDeprecated":true})" }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);

    // "change" is listed with its document but without sample.wav: its folder was deleted and made
    // anew. "keep" still has its sample, and the other two are gone altogether.
    EXPECT_EQ (listRoot(), "change change/change.json keep keep/keep.json keep/sample.wav soundbanks.etag soundbanks.json");
    EXPECT_EQ (static_cast<int> (parse (root.getChildFile ("change/change.json")).getProperty ("version", 0)), 2);
}

TEST_F (SoundbankTest, SlugsThatAreNoPlainNamesNeverBecomePaths)
{
    // A folder beside the root and one in the home stand for what such slugs would reach.
    const auto beside = root.getSiblingFile ("beside");
    ASSERT_TRUE (beside.createDirectory());
    ASSERT_TRUE (environment.getHome().createDirectory());
    ASSERT_TRUE (beside.getChildFile ("precious.txt").replaceWithText ("keep"));
    ASSERT_TRUE (environment.getHome().getChildFile ("precious.txt").replaceWithText ("keep"));
    // Points "~" at the test's own home, so that a slug taken as a path would hit the file placed
    // there and not the real home of whoever runs the test.
    environment.set ("HOME", environment.getHome().getFullPathName().toStdString());

    // The text is pasted into JSON, so "a\\\\b" in C++ is a\\b in the document and reaches the
    // client as a\b. The list also has an absolute path, a drive-like name and relative climbs.
    const std::vector<std::string> hostile { "..", "~", ".", beside.getFullPathName().toStdString(), "../beside", "a/b", "a\\\\b", "c:" };
    std::vector<std::string> entries;

    for (const auto& slug : hostile)
        entries.push_back (R"({"slug":")" + slug + R"("})");

    // A plain entry at the end shows that bad slugs are skipped one by one and do not spoil the
    // whole inventory.
    entries.push_back (entry ("fine"));
    inventory->setDocument (inventoryOf (entries));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);
    EXPECT_EQ (listRoot(), "fine fine/fine.json soundbanks.etag soundbanks.json");

    // They leave the inventory: nothing of theirs is deleted either.
    inventory->setDocument (inventoryOf ({ entry ("fine") }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);

    EXPECT_EQ (beside.getChildFile ("precious.txt").loadFileAsString(), "keep");
    EXPECT_EQ (environment.getHome().getChildFile ("precious.txt").loadFileAsString(), "keep");
    // Deleting "." as a folder would have taken the root's own files with it, so their survival is
    // checked as well.
    EXPECT_TRUE (root.getChildFile ("soundbanks.json").existsAsFile());
}

TEST_F (SoundbankTest, AFailedWriteKeepsTheOldTagSoTheInventoryIsFetchedAgain)
{
    inventory->setDocument (inventoryOf ({ entry ("one") }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);
    const auto firstTag = inventory->getEntityTag();

    // The new inventory cannot be written beside the old one.
    const auto blocker = root.getChildFile ("soundbanks.json.new");
    ASSERT_TRUE (blocker.createDirectory());
    // With something inside, the folder cannot be removed by a plain delete, so the name
    // soundbanks.json.new stays blocked for the client.
    ASSERT_TRUE (blocker.getChildFile ("in-the-way").replaceWithText ("x"));
    inventory->setDocument (inventoryOf ({ entry ("one"), entry ("two") }));

    EXPECT_EQ (client.DownloadSoundbanksInventory (root), 1);
    // The tag must go with the inventory that is really on disk. Were the new tag stored after a
    // failed write, the next request would be answered 304 and "two" would never arrive.
    EXPECT_EQ (root.getChildFile ("soundbanks.etag").loadFileAsString().toStdString(), firstTag);
    EXPECT_EQ (parse (root.getChildFile ("soundbanks.json")).getProperty ("soundbanks", {}).size(), 1);
    // A failed inventory write also has to stop the per-bank step: no folder for the new entry may
    // appear.
    EXPECT_FALSE (root.getChildFile ("two").exists());

    ASSERT_TRUE (blocker.deleteRecursively());
    EXPECT_EQ (client.DownloadSoundbanksInventory (root), 200) << "the old tag does not match: the new inventory comes";
    EXPECT_EQ (root.getChildFile ("soundbanks.etag").loadFileAsString().toStdString(), inventory->getEntityTag());
    EXPECT_TRUE (root.getChildFile ("two/two.json").existsAsFile());
}

TEST_F (SoundbankTest, ErrorAnswersChangeNoFile)
{
    inventory->setDocument (inventoryOf ({ entry ("one") }));
    ASSERT_EQ (client.DownloadSoundbanksInventory (root), 200);
    const auto before = listRoot();

    struct Case
    {
        Reply reply;
        int expected;
    };

    // An errorCode in the body wins over the HTTP status: 500 with 77 gives 77. JSON without one
    // gives the status, here 503. A body that cannot be read as JSON gives 404 whatever the
    // status, and that includes the answers with 200 and the one nested 100000 levels deep.
    const std::vector<Case> cases {
        { Reply::json (500, R"({"errorCode":77,"message":"broken"})"), 77 },
        { Reply::json (503, R"({"message":"down"})"), 503 },
        { Reply::text (502, "<html>bad gateway</html>"), 404 },
        { Reply::text (200, "not json"), 404 },
        { Reply::json (200, dorvane::test::deeplyNestedJson (100000)), 404 },
    };

    for (const auto& item : cases)
    {
        // The scripted reply is served in place of the document set above, so each pass sees its
        // own answer while the files on disk stay those of the first download.
        inventory->scriptReply (item.reply);
        EXPECT_EQ (client.DownloadSoundbanksInventory (root), item.expected) << item.reply.body;
        EXPECT_EQ (listRoot(), before);
    }

    server.stop();
    // With the server stopped, the result is 1, which keeps a missing answer apart from an
    // unreadable one at 404.
    EXPECT_EQ (client.DownloadSoundbanksInventory (root), 1) << "no answer at all";
}

TEST_F (SoundbankTest, AJsonBodyIsPostedWithTheGivenVerbAndHeaders)
{
    // The object is reference-counted: body holds one reference and each var made from it holds
    // its own, so it can be posted twice.
    juce::DynamicObject::Ptr body (new juce::DynamicObject());
    body->setProperty ("name", "kit");
    server.on ("PUT", "/api/echo", Reply::json (200, R"({"ok":true})"));
    server.on ("POST", "/api/echo", Reply::json (201, R"({"made":true})"));

    EXPECT_EQ (client.postBodyParams (juce::URL (base() + "/api/echo"), juce::var (body.get()), "Content-Type: application/json", "PUT"), R"({"ok":true})");
    EXPECT_EQ (client.getLastError(), 0);
    // With an empty verb the client falls back to POST; the server's 201 shows that the POST route
    // answered.
    EXPECT_EQ (client.postBodyParams (juce::URL (base() + "/api/echo"), juce::var (body.get()), {}, {}), R"({"made":true})");
    EXPECT_EQ (client.getLastStatus(), 201);

    const auto requests = requestsTo ("/api/echo");
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].method, "PUT");
    EXPECT_EQ (juce::JSON::parse (juce::String (requests[0].body)).getProperty ("name", {}).toString(), "kit");
    EXPECT_EQ (requests[1].method, "POST");

    client.postBodyParams (juce::URL (base() + "/api/missing"), {}, {}, {});
    EXPECT_EQ (client.getLastError(), 1);
}

//==============================================================================
TEST (SoundbankInventoryDocument, ProgramChangeTablesFollowTheOrderRule)
{
    // Yields one table member: "5" becomes "5":{"soundbank":"s5"}, so the stored value tells which
    // name it came from.
    const auto member = [] (const juce::String& name) { return "\"" + name + "\":{\"soundbank\":\"s" + name + "\"}"; };

    juce::StringArray full;

    for (int i = 0; i < 128; ++i)
        full.add (member (juce::String (i)));

    struct Case
    {
        juce::String members;
        std::size_t expected;
    };

    // Each member must be named after its place: 0, 1, 2 gives three entries, while 0, 2 leaves a
    // gap and empties the table. The name -1 is accepted after a full 0 to 127, making 129
    // entries, but not on its own, and 128 is refused in that same place. A value that is no
    // object also empties the table. A name that is no number passes in the first place, as 0
    // would.
    const std::vector<Case> cases {
        { member ("0") + "," + member ("1") + "," + member ("2"), 3 },
        { member ("0") + "," + member ("2"), 0 },
        { full.joinIntoString (",") + "," + member ("-1"), 129 },
        { full.joinIntoString (",") + "," + member ("128"), 0 },
        { member ("-1"), 0 },
        { member ("0") + ",\"1\":\"text\"", 0 },
        { "\"x\":{\"soundbank\":\"first\"}," + member ("1"), 2 },
    };

    for (const auto& item : cases)
    {
        SoundbankInventory inventory;
        inventory.fromJson (juce::JSON::parse (R"({"soundbanks":["a"],"programChangeToSoundbank":{)" + item.members + "}}"));
        EXPECT_EQ (inventory.programChangeSoundbanks.size(), item.expected) << item.members.substring (0, 60);
        EXPECT_EQ (inventory.activeSlugs.size(), 1u) << "the rest of the inventory stays";
        EXPECT_TRUE (inventory.loaded);
    }

    SoundbankInventory inventory;
    inventory.fromJson (juce::JSON::parse ("{\"programChangeToSoundbank\":{" + full.joinIntoString (",") + "," + member ("-1") + "}}"));
    EXPECT_EQ (inventory.programChangeSoundbanks[5], "s5");
    // The member named -1 is stored after the numbered ones, at index 128, and not under its own
    // number.
    EXPECT_EQ (inventory.programChangeSoundbanks[128], "s-1");
}

TEST (SoundbankInventoryDocument, EntriesAndFiltersAreSortedIntoTheirTables)
{
    SoundbankInventory inventory;
    // Each table gets entries that must be dropped beside ones that must stay: empty or absent
    // slugs, a filter without a title and a second category.
    inventory.fromJson (juce::JSON::parse (R"({
        "soundbanks": ["text-slug", {"slug":""}, {"slug":"live"}, {"slug":"old","isDeprecated":true,"x":1}, {"noslug":1}],
        "categories": [
            {"filters": [
                {"title":"Drums","slug":"drums","subfilters":[{"slug":"kicks"},{"slug":""},{"other":1}]},
                {"title":"","slug":"untitled","subfilters":[{"slug":"lost"}]},
                {"title":"Keys","slug":"keys"}]},
            {"filters": [{"title":"Second","slug":"second"}]}]
    })"));

    EXPECT_EQ (inventory.activeSlugs, (std::set<std::string> { "text-slug", "live" }));
    ASSERT_EQ (inventory.deprecatedSoundbanks.count ("old"), 1u);
    // A deprecated entry is kept whole, with members the parser has no table for; a job can later
    // write a bank's document from it.
    EXPECT_EQ (static_cast<int> (inventory.deprecatedSoundbanks["old"].getProperty ("x", 0)), 1);
    // A subfilter's slug maps to the title of its parent, so "kicks" gives "Drums". The untitled
    // filter takes its subfilter "lost" with it, and "second" is absent because only the first
    // category is read.
    EXPECT_EQ (inventory.filterTitles, (std::map<std::string, std::string> { { "drums", "Drums" }, { "kicks", "Drums" }, { "keys", "Keys" } }));
}

//==============================================================================
TEST_F (SoundbankTest, TheCoordinatorsInventoryDownloadRunsOnceAtATimeAndReloadsTheCache)
{
    zq::Features::Download::DownloadManager manager;
    BroadcastLog log;
    {
        zq::VQAPI::SoundbankDownloadCoordinator coordinator (client, manager);
        coordinator.addListener (&log);

        EXPECT_FALSE (coordinator.GetInventory (root)->loaded) << "nothing on disk yet";

        inventory->setDocument (inventoryOf ({ entry ("drums") }));
        // The delay of 600 ms keeps the first download running while the second start is made.
        // This reply names two banks and the document set above only one, so the slugs show which
        // answer was loaded.
        inventory->scriptReply (Reply::json (200, inventoryOf ({ entry ("drums"), entry ("keys") })).withHeader ("ETag", "\"slow\"").delayedBy (600));

        coordinator.StartInventoryDownload (root);
        EXPECT_TRUE (coordinator.IsInventoryDownloading());
        // Made while a download is running, this call must not start another; the single request
        // counted below proves it.
        coordinator.StartInventoryDownload (root);

        EXPECT_EQ (coordinator.WaitForInventoryDownload(), 200) << "waited on the message thread";
        EXPECT_EQ (inventory->countRequests(), 1);
        EXPECT_EQ (coordinator.GetInventory (root)->activeSlugs, (std::set<std::string> { "drums", "keys" }));

        // From another thread the wait is on the condition.
        EXPECT_EQ (onWorkerThread ([&] { return coordinator.DownloadInventory (root); }), 200) << "the slow tag does not match";

        inventory->scriptReply (Reply::json (500, R"({"errorCode":500})"));
        EXPECT_EQ (coordinator.DownloadInventory (root), 500);
        // Only "drums" is left, since the worker's download brought the document in place of the
        // scripted reply. The failed download after it must not empty the cache.
        EXPECT_EQ (coordinator.GetInventory (root)->activeSlugs, (std::set<std::string> { "drums" }));

        ASSERT_TRUE (log.waitFor (SoundbankDownloadHint::InventoryFinished, 3));
        const auto finished = log.of (SoundbankDownloadHint::InventoryFinished);
        // Broadcasts may arrive in another order than their downloads, so the results are compared
        // without regard to order: 200 for the slow reply, 200 from the worker thread and 500 for
        // the failure.
        std::multiset<int> results;

        for (const auto& broadcast : finished)
            results.insert (broadcast.data.result);

        EXPECT_EQ (results, (std::multiset<int> { 200, 200, 500 }));
        EXPECT_FALSE (log.of (SoundbankDownloadHint::InventoryStarted)[0].hasPayload);
    }
}

TEST_F (SoundbankTest, AResetMakesTheFolderAgainAndCountsAnUnchangedInventoryAsSuccess)
{
    zq::Features::Download::DownloadManager manager;
    zq::VQAPI::SoundbankDownloadCoordinator coordinator (client, manager);
    inventory->setDocument (inventoryOf ({ entry ("drums") }));

    std::vector<bool> outcomes;
    const auto record = [&outcomes] (bool ok) { outcomes.push_back (ok); };

    // The root does not exist yet, so the first reset also shows that there need be nothing to
    // delete.
    ASSERT_FALSE (root.exists());
    coordinator.ResetSoundbanksAsync (root, record);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return outcomes.size() == 1; }));
    EXPECT_TRUE (outcomes[0]);
    EXPECT_EQ (listRoot(), "drums drums/drums.json soundbanks.etag soundbanks.json");
    EXPECT_EQ (coordinator.GetInventory (root)->activeSlugs.count ("drums"), 1u);

    // Marks the old folder: no inventory download writes this file, so it can only vanish by
    // deletion.
    ASSERT_TRUE (root.getChildFile ("drums/drums.m4a").replaceWithText ("old preview"));
    // Scripted because the reset deletes the stored tag along with the folder; this makes the
    // server answer "unchanged" all the same.
    inventory->scriptReply (Reply::empty (304));
    coordinator.ResetSoundbanksAsync (root, record);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return outcomes.size() == 2; }));
    EXPECT_TRUE (outcomes[1]);
    EXPECT_EQ (listRoot(), "") << "deleted, made again, and the unchanged answer wrote nothing";
    // The cache has to follow the disk: after the reset there is no soundbanks.json, so the slugs
    // loaded earlier must not linger.
    EXPECT_FALSE (coordinator.GetInventory (root)->loaded);

    inventory->scriptReply (Reply::json (500, R"({"errorCode":500})"));
    coordinator.ResetSoundbanksAsync (root, record);
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return outcomes.size() == 3; }));
    // Unlike the 304 before it, an error status makes the reset report failure through the same
    // callback.
    EXPECT_FALSE (outcomes[2]);
}
} // namespace

namespace
{
TEST_F (SoundbankTest, AnInventoryFileNestedTooDeeplyReadsAsNoneAndIsReplaced)
{
    ASSERT_TRUE (root.createDirectory());
    // At 100000 levels, a parser that recursed without a limit could exhaust the stack, so the
    // mere return of GetInventory is part of the test.
    const auto deep = dorvane::test::deeplyNestedJson (100000);
    ASSERT_TRUE (root.getChildFile ("soundbanks.json").replaceWithText (juce::String (deep)));

    zq::Features::Download::DownloadManager manager;
    zq::VQAPI::SoundbankDownloadCoordinator coordinator (client, manager);
    EXPECT_FALSE (coordinator.GetInventory (root)->loaded);

    inventory->setDocument (inventoryOf ({ entry ("drums") }));
    // The root holds an unreadable inventory and no tag, so the client has to ask for the full
    // document and write over the bad file.
    EXPECT_EQ (coordinator.DownloadInventory (root), 200);
    EXPECT_EQ (coordinator.GetInventory (root)->activeSlugs, (std::set<std::string> { "drums" }));
}
} // namespace
