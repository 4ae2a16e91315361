/*
 * Runs ResourceUpdate against the web fixture through the resource cycle. It reads the version
 * script and CDN root, downloads Main.swf and localData.kqx, and hands out the data frame for
 * decoding. The decoded local.o is then swapped in, or the update falls back to local_old.o. No
 * codec peer runs: DecodeWantedFrame decodes the taken frame with the codec library and writes
 * local.o, and the test then calls SwapDecodedResource or ResourceTimeout itself. The host, config
 * and downloads outlive every ResourceUpdate that Make builds.
 */
#include "resources/versioning/ResourceUpdate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/PayloadCodec.h"
#include "gamedata-gen/GameDataGenerator.h"
#include "gamedata/GameConfig.h"
#include "protocol/Clock.h"
#include "protocol/AtomicFile.h"
#include "resources/Bytes.h"
#include "resources/RecordingHost.h"
#include "resources/WebFixture.h"
#include "resources/download/DownloadDialog.h"
#include "resources/http/HttpClient.h"

using namespace wz3;
using namespace wz3::test;

namespace {

// The known item the generated data set always holds.
const std::string kHornItem(datagen::known::kSmallHornItem);

class ResourceUpdateTest : public WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        config = std::make_unique<GameConfig>(dir);
        DownloadDialogOptions options;
        options.startDelayMs = 0;
        downloads =
            std::make_unique<DownloadDialog>(http, clock, DownloadTargets{dir, {}, {}}, options);
        downloads->SetMessageBox([this](std::string_view text) { host.MessageBox(text); });
        // The first setting is the game page, here the fixture origin. Later tests replace it with
        // an unreachable address or an empty string.
        Make({web->Origin() + "/", ""});
    }

    void Make(ResourceSettings settings) {
        update = std::make_unique<ResourceUpdate>(http, *downloads, *config, host, clock, dir,
                                                  std::move(settings));
    }

    // The game data as it stands published now, as the client would hold it
    // after an update.
    void InstallPublishedData() {
        // Writes the published data atomically, loads it, and sets both host versions from the
        // fixture status, so a check finds nothing newer until a test publishes more.
        const auto local = web->content().LocalData();
        ASSERT_EQ(WriteFileAtomically(Path("local.o"), BytesText(*local)), "");
        ASSERT_TRUE(config->LoadGameConfig());
        const Json::Value status = web->content().Status();
        host.versions.mainMovie = std::stod(status["mainVersion"].asString());
        host.versions.data = std::stod(status["dataVersion"].asString());
    }

    // What the codec peer and the bridge make of the prepared resource frame:
    // the decoded data written to local.o.
    void DecodeWantedFrame() {
        std::unique_ptr<ByteArray> frame = update->TakeWantedFrame();
        ASSERT_TRUE(frame);
        // The first 13 bytes of the frame come before the file, so only the rest is decoded; a
        // 113-byte frame gives 100 bytes to decode.
        const std::span<const uint8_t> file(frame->data() + 13, size_t(frame->length() - 13));
        const auto decoded = codec::DecodeResource(file);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(WriteFileAtomically(Path("local.o"), BytesText(*decoded.value)), "");
    }

    std::vector<std::string> Fetched() { return web->Requests("/"); }
    // Drops the query, which carries the time or the version: "GET /cdn/ver180/Main.swf?1001"
    // becomes "GET /cdn/ver180/Main.swf".
    static std::string Without(const std::string& line) { return line.substr(0, line.find('?')); }
    std::vector<std::string> FetchedPaths() {
        std::vector<std::string> paths;
        for (const std::string& line : Fetched()) paths.push_back(Without(line));
        return paths;
    }

    ManualClock clock;
    HttpClient http;
    RecordingHost host;
    std::unique_ptr<GameConfig> config;
    std::unique_ptr<DownloadDialog> downloads;
    std::unique_ptr<ResourceUpdate> update;
};

TEST_F(ResourceUpdateTest, AFreshFolderFetchesBothFilesAndLoadsTheDecodedData) {
    // With no local.o, the start load shows no box and writes nothing.
    update->LoadConfigAtStart();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(Exists("local.o"));

    update->CheckResourceVersions();
    EXPECT_TRUE(update->ResourceCheckDone());
    // Script requests carry the wall clock in whole seconds as time, and CDN files carry their
    // published version as the query, here 1001 and 2001.
    const std::string time = std::to_string(clock.WallMs() / 1000);
    EXPECT_EQ(Fetched(),
              (std::vector<std::string>{"GET /js/resource.js?time=" + time,
                                        "GET /config/conf_cdn.js?time=" + time,
                                        "GET /cdn/ver180/Main.swf?1001",
                                        "GET /cdn/ver180/resource/dynamicRes/localData.kqx?2001"}));
    // Main.swf is stored as r.r; a compressed Flash movie begins with "CWS".
    EXPECT_TRUE(Read("r.r").starts_with("CWS"));
    EXPECT_EQ(host.versions.mainMovie, 1001.0);
    // The data version stays 0 until the decoded data is swapped in. Meanwhile the decode timeout
    // is armed and the decoding line is logged.
    EXPECT_EQ(host.versions.data, 0.0);
    EXPECT_FALSE(Exists("local_new.o"));
    EXPECT_TRUE(update->ResourceUpdatePending());
    EXPECT_TRUE(update->DataUpdateWanted());
    EXPECT_EQ(host.timeoutMs, ResourceUpdate::kDecodeTimeoutMs);
    EXPECT_EQ(host.log, std::vector<std::string>{std::string(kResourceDecoding)});
    EXPECT_EQ(host.restarts, 0);  // the codec peer was not running yet

    DecodeWantedFrame();
    // The frame is handed out only once.
    EXPECT_FALSE(update->TakeWantedFrame());
    update->SwapDecodedResource();
    // The swap loads the config, records and saves 2001, logs the decoded line, kills the timeout
    // and clears pending.
    EXPECT_TRUE(config->Loaded());
    EXPECT_EQ(config->ItemName(kHornItem), "小号角");
    EXPECT_EQ(host.versions.data, 2001.0);
    ASSERT_FALSE(host.saved.empty());
    EXPECT_EQ(host.saved.back().data, 2001.0);
    EXPECT_EQ(host.log.back(), kResourceDecoded);
    EXPECT_FALSE(host.timeoutMs);
    EXPECT_FALSE(update->ResourceUpdatePending());
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResourceUpdateTest, EqualVersionsFetchOnlyResourceJs) {
    InstallPublishedData();
    update->CheckResourceVersions();
    EXPECT_EQ(FetchedPaths(), std::vector<std::string>{"GET /js/resource.js"});
    EXPECT_TRUE(update->ResourceCheckDone());
    EXPECT_FALSE(update->ResourceUpdatePending());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResourceUpdateTest, AChangedMainVersionAloneDownloadsOnlyMainSwf) {
    InstallPublishedData();
    Control(R"({"op":"publishMain","version":"1002"})");
    // Each pass resets the stored main version to 1001, so Main.swf downloads both times. Only the
    // pass with the peer running restarts, so the total is one restart.
    for (bool peerRunning : {false, true}) {
        host.versions.mainMovie = 1001.0;
        host.peerRunning = peerRunning;
        web->ClearRequests();
        update->CheckResourceVersions();
        EXPECT_EQ(FetchedPaths(),
                  (std::vector<std::string>{"GET /js/resource.js", "GET /config/conf_cdn.js",
                                            "GET /cdn/ver180/Main.swf"}));
        EXPECT_EQ(host.versions.mainMovie, 1002.0);
        EXPECT_TRUE(Read("r.r").find("sim main movie 1002") != std::string::npos);
        EXPECT_FALSE(update->ResourceUpdatePending());
    }
    // With the codec peer running, the program starts again for the new movie.
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(host.saved.back().mainMovie, 1002.0);
}

TEST_F(ResourceUpdateTest, ADecodedResourceThatDoesNotParseKeepsThePreviousData) {
    InstallPublishedData();
    const std::string previous = Read("local.o");
    Control(R"({"op":"publishData","version":"2002"})");
    update->CheckResourceVersions();
    ASSERT_TRUE(update->ResourceUpdatePending());
    // Before decoding, the current data is already held as local_old.o.
    EXPECT_EQ(Read("local_old.o"), previous);

    // The decoded bytes are not game data.
    ASSERT_TRUE(update->TakeWantedFrame());
    // When the decoded bytes do not parse, the swap restores the previous data from local_old.o.
    // The old items stay loaded, the decoded line is still logged and no box appears.
    Write("local.o", "not a zlib stream");
    update->SwapDecodedResource();
    EXPECT_EQ(Read("local.o"), previous);
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_EQ(config->ItemName(kHornItem), "小号角");
    EXPECT_FALSE(update->ResourceUpdatePending());
    EXPECT_EQ(host.log.back(), kResourceDecoded);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResourceUpdateTest, ANewDataVersionIsDecodedSwappedAndLoaded) {
    InstallPublishedData();
    Control(R"({"op":"publishData","version":"2002"})");
    update->CheckResourceVersions();
    EXPECT_EQ(FetchedPaths(),
              (std::vector<std::string>{"GET /js/resource.js", "GET /config/conf_cdn.js",
                                        "GET /cdn/ver180/resource/dynamicRes/localData.kqx"}));
    DecodeWantedFrame();
    update->SwapDecodedResource();
    // The swapped local.o equals the fixture's published data byte for byte.
    EXPECT_EQ(Read("local.o"),
              std::string(web->content().LocalData()->begin(), web->content().LocalData()->end()));
    EXPECT_EQ(host.versions.data, 2002.0);
    EXPECT_FALSE(Exists("local_old.o"));
}

TEST_F(ResourceUpdateTest, DecodingNeverAnsweredPutsThePreviousDataBackAndRecordsTheVersion) {
    InstallPublishedData();
    const std::string previous = Read("local.o");
    Control(R"({"op":"publishData","version":"2002"})");
    update->CheckResourceVersions();
    ASSERT_TRUE(update->ResourceUpdatePending());
    ASSERT_TRUE(update->TakeWantedFrame());

    // A timeout without an answer restores the previous data and keeps the config loaded. It still
    // records and saves the new data version.
    update->ResourceTimeout();
    EXPECT_EQ(Read("local.o"), previous);
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_TRUE(config->Loaded());
    EXPECT_FALSE(update->ResourceUpdatePending());
    EXPECT_EQ(host.versions.data, 2002.0);
    EXPECT_EQ(host.saved.back().data, 2002.0);
    EXPECT_TRUE(host.boxes.empty());

    // Nothing to go back to: the update failed.
    Write("local_old.o", "");
    // With no local_old.o to restore, the timeout shows kResourceUpdateFailed.
    std::filesystem::remove(Path("local_old.o"));
    update->ResourceTimeout();
    EXPECT_EQ(host.boxes, std::vector<std::string>{std::string(kResourceUpdateFailed)});
}

TEST_F(ResourceUpdateTest, AnOldCopyLeftByAnInterruptedUpdateIsUsedWhenLocalOIsBroken) {
    InstallPublishedData();
    const std::string good = Read("local.o");
    // Mimics an interrupted update: the good data moves to local_old.o, local.o is broken, and the
    // config and update are rebuilt so that the start load runs as it does at program start.
    std::filesystem::rename(Path("local.o"), Path("local_old.o"));
    Write("local.o", "half an update");
    config = std::make_unique<GameConfig>(dir);
    Make({web->Origin(), ""});
    host.versions.data = 2001.0;

    update->LoadConfigAtStart();
    EXPECT_TRUE(config->Loaded());
    EXPECT_EQ(Read("local.o"), good);
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_EQ(host.log.back(), kResourceDecoded);
    // The interrupted version is unknown: the next check fetches the data again.
    EXPECT_EQ(host.versions.data, 0.0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ResourceUpdateTest, ABrokenLocalOWithoutAnOldCopyCannotLoad) {
    Write("local.o", "broken");
    update->LoadConfigAtStart();
    // The box says why, after the game's own words.
    EXPECT_EQ(host.boxes, std::vector<std::string>{std::string(kResourceLoadFailed) +
                                                   " local.o does not inflate (no zlib stream, "
                                                   "cut short or beyond 256 MB)"});
    EXPECT_FALSE(config->Loaded());

    // A good local.o loads, and an old copy beside it is no longer needed.
    InstallPublishedData();
    // A good load deletes an old copy lying beside it and adds no box, so the count stays at one.
    Write("local_old.o", "older");
    update->LoadConfigAtStart();
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(ResourceUpdateTest, AFailedDownloadShowsItsBoxAndKeepsTheVersions) {
    InstallPublishedData();
    const std::string previous = Read("local.o");
    Control(R"({"op":"publishData","version":"2002"})");
    // All five attempts at the data download fail. The dialog's box comes first, then the update's
    // failure box; the versions are kept and no local_old.o or local_new.o is left behind.
    Control(R"({"op":"failDownloads","what":"data","mode":"error","count":5})");
    update->CheckResourceVersions();
    EXPECT_EQ(host.boxes, (std::vector<std::string>{std::string(kDownloadFailedMessage),
                                                    std::string(kResourceUpdateFailed)}));
    EXPECT_EQ(host.versions.data, 2001.0);
    EXPECT_FALSE(update->ResourceUpdatePending());
    EXPECT_FALSE(update->DataUpdateWanted());
    EXPECT_EQ(Read("local.o"), previous);
    EXPECT_FALSE(Exists("local_old.o"));
    EXPECT_FALSE(Exists("local_new.o"));
}

TEST_F(ResourceUpdateTest, AnUnreachableScriptEndsTheCheckQuietly) {
    const std::string origin = web->Origin();
    // Destroying the fixture server makes the script fetch fail. The check still finishes, with
    // one report and no box.
    web.reset();
    Make({origin, ""});
    update->CheckResourceVersions();
    EXPECT_TRUE(update->ResourceCheckDone());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.reports.size(), 1u);
}

TEST_F(ResourceUpdateTest, WithoutAGamePageTheCheckSaysOnceThatItIsOff) {
    // An empty game page turns the check off. Across two calls, kResourceCheckOff is reported once
    // and nothing is fetched.
    Make({"", ""});
    update->CheckResourceVersions();
    update->CheckResourceVersions();
    EXPECT_TRUE(update->ResourceCheckDone());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.reports, std::vector<std::string>{std::string(kResourceCheckOff)});
    EXPECT_TRUE(Fetched().empty());
}

TEST_F(ResourceUpdateTest, TheFirstAccountsPageNamesTheGamePageHost) {
    InstallPublishedData();
    Make({"http://127.0.0.1:1", ""});
    // The game page points at port 1, yet resource.js is fetched from the fixture, whose origin
    // comes from the first account page, and no report is made.
    host.accountPage = web->Origin() + "/s1/index.html?user=demo1";
    update->CheckResourceVersions();
    EXPECT_EQ(FetchedPaths(), std::vector<std::string>{"GET /js/resource.js"});
    EXPECT_TRUE(host.reports.empty());
}

}  // namespace
