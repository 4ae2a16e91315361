/*
 * Checks AccountStore against a scratch folder. It covers data.o, which holds the account
 * documents, versions and selection; ver.o, which holds versions; and err.o, which holds crash
 * records. Loading sets aside files that are broken or are not plain files under names stamped
 * from the manual clock, and it reports problems instead of throwing. Saving writes through
 * symbolic links, blanks login keys unless savekey is on, and leaves old files untouched when
 * writing fails. Most tests build a new AccountStore per call through the fixture; one keeps a
 * single object, because a load can block later saves of data.o.
 */
#include "shell/store/AccountStore.h"

#include "StoreTestFolder.h"
#include "protocol/Clock.h"
#include "protocol/Json.h"
#include "session/settings/AccountDocument.h"
#include "shell/store/CrashRecords.h"
#include "shell/store/DataFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

using namespace wz3;

namespace {

// The flag member holds the login key that the save rules act on. set.savekey is written only when
// a non-null value is given, so a null value leaves the member missing altogether.
Json::Value Account(const std::string& user, Json::Value savekey = Json::Value()) {
    Json::Value document;
    document["info"]["username"] = user;
    document["info"]["server"] = "s1";
    document["info"]["flag"] = "key-of-" + user + "-0123456789012345678901234";
    if (!savekey.isNull()) document["set"]["savekey"] = savekey;
    document["LOGLIST"].append("【01-01 08:00:00】 【登录成功!】");
    return document;
}

class AccountStoreTest : public StoreTestFolder {
  protected:
    AccountStoreTest() : clock(1767225600000 /* 2026-01-01 08:00 at UTC+8 */) {}

    // The raw pointers borrow from the unique_ptrs in accounts. They are rebuilt for each save, so
    // clearing or growing accounts between saves is fine.
    std::vector<AccountDocumentOwner*> Owners() {
        std::vector<AccountDocumentOwner*> owners;
        for (auto& account : accounts) owners.push_back(account.get());
        return owners;
    }
    void Add(Json::Value document) {
        accounts.push_back(std::make_unique<LockedAccountDocument>(std::move(document)));
    }
    // Each call makes a fresh AccountStore, so nothing learned by an earlier load affects this
    // save.
    StoreSaveResult Save(int selected = 0, StoreVersions versions = {}) {
        auto owners = Owners();
        return AccountStore(dir).SaveAccountStore(versions, owners, selected);
    }
    LoadedAccountStore Load() { return AccountStore(dir).LoadAccountStore(clock); }

    ManualClock clock;
    std::vector<std::unique_ptr<LockedAccountDocument>> accounts;
};

}  // namespace

TEST_F(AccountStoreTest, SavedAccountsLoadBackInOrderWithTheirSelection) {
    // Both true and 1 count as savekey on, so both keys survive the save and can be compared after
    // loading.
    Add(Account("u1", true));
    Add(Account("u2", 1));
    StoreVersions versions;
    versions.mainMovieVersion = 3.0;
    versions.dataVersion = 4.0;
    versions.codecPeerVersion = 2015000000;
    StoreSaveResult saved = Save(1, versions);
    EXPECT_TRUE(saved.dataSaved);
    EXPECT_TRUE(saved.versionsSaved);
    EXPECT_TRUE(saved.problems.empty());
    EXPECT_EQ(Files(), (std::set<std::string>{"data.o", "ver.o"}));  // no temporary left over

    LoadedAccountStore loaded = Load();
    ASSERT_EQ(loaded.documents.size(), 2u);
    // The tab caption is the username followed by the server in parentheses.
    EXPECT_EQ(AccountTabCaption(loaded.documents[0]), "u1(s1)");
    EXPECT_EQ(AccountTabCaption(loaded.documents[1]), "u2(s1)");
    EXPECT_EQ(loaded.documents[1]["info"]["flag"], accounts[1]->Snapshot()["info"]["flag"]);
    EXPECT_EQ(loaded.documents[0]["LOGLIST"], accounts[0]->Snapshot()["LOGLIST"]);
    // Defaults arrive with the load; the day is the PC clock's at start-up.
    EXPECT_EQ(loaded.documents[0]["set"]["other"]["ReConnect"], Json::Value(true));
    // These members were never saved; they are filled in as defaults while loading.
    EXPECT_EQ(loaded.documents[0]["data"]["runday"], Json::Value(1));
    EXPECT_EQ(loaded.selectedIndex, 1);
    EXPECT_TRUE(loaded.failedAccounts.empty());
    EXPECT_EQ(loaded.versions.mainMovieVersion, 3.0);
    EXPECT_EQ(loaded.versions.codecPeerVersion, 2015000000);
    // programVersion always comes back as the running program's value, whatever was stored.
    EXPECT_EQ(loaded.versions.programVersion, kProgramVersion);
    EXPECT_FALSE(loaded.crashRecoveryPending);
}

TEST_F(AccountStoreTest, StoredTextIsCompactJsonWithUtf8AndALineFeed) {
    Json::Value document = Account("张三", true);
    Add(document);
    ASSERT_TRUE(Save(0).dataSaved);
    auto content = DecodeDataFile(Read("data.o"));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->accountTexts.size(), 1u);
    EXPECT_EQ(content->accountTexts[0], JsonCompact(document) + "\n");
    EXPECT_NE(content->accountTexts[0].find("张三"), std::string::npos);
}

TEST_F(AccountStoreTest, ThreeAccountsWithTheSecondBroken) {
    StoreVersions versions;
    // The text ends partway through the flag value, so it is not valid JSON. The username and
    // server before the cut can still be read for the notice.
    const std::string broken = "{\"info\":{\"username\":\"u2\", \"server\":\"s1\",\"flag\":\"k";
    Write("data.o",
          EncodeDataFile(
              versions,
              {JsonCompact(Account("u1")) + "\n", broken, JsonCompact(Account("u3")) + "\n"}, 2));
    LoadedAccountStore loaded = Load();
    ASSERT_EQ(loaded.documents.size(), 2u);
    EXPECT_EQ(AccountTabCaption(loaded.documents[0]), "u1(s1)");
    EXPECT_EQ(AccountTabCaption(loaded.documents[1]), "u3(s1)");
    // The stored index is not shifted to follow u3 when the broken account is dropped; it is out
    // of range for two accounts, so selection falls back to 0.
    EXPECT_EQ(loaded.selectedIndex, 0);  // 2 names no account of the two
    EXPECT_FALSE(loaded.dataFileBroken);

    // One "载入信息失败！" box, naming the account; its text is kept aside,
    // for its owner's eyes only.
    ASSERT_EQ(loaded.failedAccounts.size(), 1u);
    const FailedAccount& failed = loaded.failedAccounts[0];
    EXPECT_EQ(AccountLoadFailedNotice(failed), "载入信息失败！（第2个帐号：u2(s1)）");
    // The kept file is named after the account's one-based position and the clock's second.
    EXPECT_EQ(failed.keptAs, "data.o.account-2.broken-20260101-080000");
    EXPECT_EQ(Read(failed.keptAs), broken);
    // Only the owner may read or write the kept text, because it may hold a login key.
    EXPECT_EQ(
        std::filesystem::status(Path(failed.keptAs)).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("account 2 of"), std::string::npos) << loaded.problems[0];

    // The next save leaves it out of data.o; its text stays where it was kept.
    for (auto& document : loaded.documents)
        accounts.push_back(std::make_unique<LockedAccountDocument>(document));
    ASSERT_TRUE(Save(0).dataSaved);
    EXPECT_EQ(DecodeDataFile(Read("data.o"))->accountTexts.size(), 2u);
    EXPECT_EQ(Read(failed.keptAs), broken);
}

TEST_F(AccountStoreTest, AnAccountNamesWhatCanBeReadOfIt) {
    struct Case {
        std::string text;
        const char* notice;
    };
    // A name is shown only when both username and server can be read before the text breaks off.
    // Empty text, an array and a cut inside the username give just the position.
    const Case cases[] = {
        {"", "载入信息失败！（第1个帐号）"},
        {"[1,2]", "载入信息失败！（第1个帐号）"},
        {"{\"info\":{\"username\":", "载入信息失败！（第1个帐号）"},
        {"{\"info\":{\"username\":\"甲\",\"server\":\"s9\"}",
         "载入信息失败！（第1个帐号：甲(s9)）"},
    };
    for (const Case& c : cases) {
        Write("data.o", EncodeDataFile({}, {c.text}, 0));
        LoadedAccountStore loaded = Load();
        ASSERT_EQ(loaded.failedAccounts.size(), 1u) << c.text;
        EXPECT_EQ(AccountLoadFailedNotice(loaded.failedAccounts[0]), c.notice) << c.text;
        EXPECT_EQ(Read(loaded.failedAccounts[0].keptAs), c.text);
    }
}

TEST_F(AccountStoreTest, SelectionFallsBackToTheFirstAccount) {
    const std::string text = JsonCompact(Account("u1")) + "\n";
    // With two accounts, only 1 is kept as stored; -1, 2 and 99 are out of range and fall back to
    // 0, and 0 is already 0. With no accounts the result is -1, whatever was stored.
    for (int32_t stored : {-1, 0, 1, 2, 99}) {
        Write("data.o", EncodeDataFile({}, {text, text}, stored));
        EXPECT_EQ(Load().selectedIndex, stored == 1 ? 1 : 0) << stored;
    }
    Write("data.o", EncodeDataFile({}, {}, 3));
    EXPECT_EQ(Load().selectedIndex, -1);  // nothing to show
}

TEST_F(AccountStoreTest, LoginKeyIsKeptOnlyWhenSavekeyIsOn) {
    struct Case {
        Json::Value savekey;
        bool kept;
    };
    // Only true and 1 keep the key. A missing member, false, 0 and an empty string all blank it.
    const Case cases[] = {{Json::Value(), false},    {Json::Value(false), false},
                          {Json::Value(0), false},   {Json::Value(""), false},
                          {Json::Value(true), true}, {Json::Value(1), true}};
    for (const Case& c : cases) {
        accounts.clear();
        Add(Account("u1", c.savekey));
        const std::string key = accounts[0]->Snapshot()["info"]["flag"].asString();
        ASSERT_TRUE(Save().dataSaved);
        const std::string expected = c.kept ? key : "";
        // In the running account's own document as well as on disk: the
        // account cannot log in again until a new login is captured.
        EXPECT_EQ(accounts[0]->Snapshot()["info"]["flag"], Json::Value(expected))
            << JsonCompact(c.savekey);
        // at(0) throws if the file held no account, which fails the test instead of reading past
        // the end.
        Json::Value stored = ParseJson(DecodeDataFile(Read("data.o"))->accountTexts.at(0));
        EXPECT_EQ(stored["info"]["flag"], Json::Value(expected)) << JsonCompact(c.savekey);
        EXPECT_EQ(stored["info"]["username"], Json::Value("u1"));
    }
}

TEST_F(AccountStoreTest, TheSaveAfterANewLoginLeavesTheKeyInMemory) {
    Add(Account("u1"));
    const Json::Value key = accounts[0]->Snapshot()["info"]["flag"];
    auto owners = Owners();
    ASSERT_TRUE(
        AccountStore(dir).SaveAccountStore({}, owners, 0, UnsavedKeys::KeptInMemory).dataSaved);
    EXPECT_EQ(accounts[0]->Snapshot()["info"]["flag"], key);
    const Json::Value stored = ParseJson(DecodeDataFile(Read("data.o"))->accountTexts.at(0));
    EXPECT_EQ(stored["info"]["flag"], Json::Value(""));
    EXPECT_EQ(stored["info"]["username"], Json::Value("u1"));

    // A document with no login record at all stays without one in memory.
    accounts.clear();
    Json::Value bare = Account("u2");
    bare.removeMember("info");
    Add(bare);
    owners = Owners();
    ASSERT_TRUE(
        AccountStore(dir).SaveAccountStore({}, owners, 0, UnsavedKeys::KeptInMemory).dataSaved);
    EXPECT_FALSE(accounts[0]->Snapshot().isMember("info"));
    // The stored copy gains an info object with an empty flag, even though the document in memory
    // has none.
    EXPECT_EQ(ParseJson(DecodeDataFile(Read("data.o"))->accountTexts.at(0))["info"]["flag"],
              Json::Value(""));
}

TEST_F(AccountStoreTest, SavingWithNoAccounts) {
    StoreVersions versions;
    versions.mainMovieVersion = 2.0;
    StoreSaveResult saved = Save(-1, versions);
    ASSERT_TRUE(saved.dataSaved);
    auto content = DecodeDataFile(Read("data.o"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->mainMovieVersion, 2.0);
    EXPECT_TRUE(content->accountTexts.empty());
    EXPECT_EQ(content->selectedIndex, -1);
    // The saved bytes equal a direct EncodeDataFile of the same input, so encoding depends only on
    // versions, texts and selection.
    EXPECT_EQ(Read("data.o"), EncodeDataFile(versions, {}, -1));

    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.documents.empty());
    EXPECT_EQ(loaded.selectedIndex, -1);
}

TEST_F(AccountStoreTest, VersionFileWinsOverTheDataFile) {
    StoreVersions newer;
    newer.mainMovieVersion = 9.0;
    newer.dataVersion = 9.5;
    newer.codecPeerVersion = 2099000000;
    // data.o carries its own version fields, which count only when ver.o is missing or unusable.
    Write("data.o", EncodeDataFile(newer, {}, -1));

    // Without ver.o the data file's resource versions count, never its codec peer version.
    LoadedAccountStore alone = Load();
    EXPECT_EQ(alone.versions.mainMovieVersion, 9.0);
    EXPECT_EQ(alone.versions.dataVersion, 9.5);
    // The codec peer version is never taken from data.o; without ver.o it falls back to
    // kProgramVersion.
    EXPECT_EQ(alone.versions.codecPeerVersion, kProgramVersion);

    StoreVersions older;
    older.mainMovieVersion = 1.0;
    older.dataVersion = 1.5;
    older.programVersion = 1;
    older.codecPeerVersion = 2000000000;
    Write("ver.o", EncodeVersionFile(older));
    LoadedAccountStore both = Load();
    EXPECT_EQ(both.versions.mainMovieVersion, 1.0);
    EXPECT_EQ(both.versions.dataVersion, 1.5);
    EXPECT_EQ(both.versions.codecPeerVersion, 2000000000);
    EXPECT_EQ(both.versions.programVersion, kProgramVersion);
}

TEST_F(AccountStoreTest, NoFilesAtAll) {
    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.documents.empty());
    EXPECT_EQ(loaded.selectedIndex, -1);
    EXPECT_EQ(loaded.versions.mainMovieVersion, 0.0);
    EXPECT_EQ(loaded.versions.dataVersion, 0.0);
    EXPECT_EQ(loaded.versions.codecPeerVersion, kProgramVersion);
    EXPECT_FALSE(loaded.crashRecoveryPending);
    EXPECT_FALSE(loaded.dataFileBroken);
    EXPECT_TRUE(loaded.problems.empty());
    // A load with nothing on disk creates no files.
    EXPECT_TRUE(Files().empty());
}

TEST_F(AccountStoreTest, CrashRecordsAreReadOnceAndTheFileDeleted) {
    // Only the pairs with second values 3 and 2 are written; those with 1 and 0 are left out. Each
    // line is "index:state" and ends in CR LF.
    ASSERT_EQ(WriteCrashRecords(dir, {{0, 3}, {1, 1}, {2, 2}, {3, 0}}), "");
    EXPECT_EQ(Read("err.o"), "0:3\r\n2:2\r\n");

    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.crashRecoveryPending);
    EXPECT_EQ(loaded.crashRecords, (std::vector<std::string>{"0:3", "2:2"}));
    EXPECT_FALSE(std::filesystem::exists(Path("err.o")));

    // The first load deleted err.o, so crash recovery is offered only once.
    LoadedAccountStore again = Load();
    EXPECT_FALSE(again.crashRecoveryPending);
    EXPECT_TRUE(again.crashRecords.empty());
}

TEST_F(AccountStoreTest, BrokenDataFileIsMovedAsideAndNeverOverwritten) {
    const std::string garbage = "\x00\x00\x01\x00not a compressed account store";
    Write("data.o", std::string(garbage.data(), garbage.size() + 0));
    // The braced values fill the version fields in declaration order. The last one, 7, is the
    // codec peer version checked below.
    Write("ver.o", EncodeVersionFile({5.0, 6.0, kProgramVersion, 7}));

    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.dataFileBroken);
    EXPECT_TRUE(loaded.documents.empty());
    EXPECT_EQ(loaded.selectedIndex, -1);
    // The moved path is relative to the store folder and stamped with the clock's second.
    EXPECT_EQ(loaded.brokenDataFileMovedTo, "data.o.broken-20260101-080000");
    EXPECT_EQ(Read(loaded.brokenDataFileMovedTo), garbage);
    EXPECT_FALSE(std::filesystem::exists(Path("data.o")));
    EXPECT_EQ(loaded.versions.codecPeerVersion, 7);  // ver.o is still read
    EXPECT_FALSE(loaded.problems.empty());

    // A new store starts beside the kept one; a second broken file at the
    // same second gets a name of its own.
    ASSERT_TRUE(Save(-1).dataSaved);
    Write("data.o", "still broken");
    // The stamped name is taken by the earlier copy, so "-2" is appended.
    EXPECT_EQ(Load().brokenDataFileMovedTo, "data.o.broken-20260101-080000-2");
    EXPECT_EQ(Read("data.o.broken-20260101-080000"), garbage);
    EXPECT_EQ(Read("data.o.broken-20260101-080000-2"), "still broken");
}

TEST_F(AccountStoreTest, ADataFileThatIsNoFileIsMovedAsideAndReported) {
    // A folder at data.o cannot be read as the store. It is renamed with its contents and
    // reported, and a new data.o can then be saved.
    std::filesystem::create_directories(Path("data.o/inside"));
    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.dataFileBroken);
    EXPECT_EQ(loaded.brokenDataFileMovedTo, "data.o.broken-20260101-080000");
    EXPECT_TRUE(std::filesystem::exists(Path("data.o.broken-20260101-080000/inside")));
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("is a folder"), std::string::npos) << loaded.problems[0];
    Add(Account("u1", true));
    EXPECT_TRUE(Save().dataSaved);
}

TEST_F(AccountStoreTest, UnusableVersionAndCrashFilesAreSetAsideAndTheAccountsStay) {
    // Both ver.o and err.o are made into folders. Each is set aside with one problem, while the
    // accounts in data.o still load.
    for (const char* name : {"ver.o", "err.o"}) {
        SCOPED_TRACE(name);
        accounts.clear();
        Add(Account("u1", true));
        StoreVersions versions;
        versions.mainMovieVersion = 4.0;
        ASSERT_TRUE(Save(0, versions).dataSaved);
        std::filesystem::remove(Path(name));
        std::filesystem::create_directories(Path(name) / "inside");

        LoadedAccountStore loaded = Load();
        ASSERT_EQ(loaded.documents.size(), 1u);
        // A folder named err.o is not taken as crash records.
        EXPECT_FALSE(loaded.crashRecoveryPending);
        // Without a usable ver.o the versions of data.o count.
        EXPECT_EQ(loaded.versions.mainMovieVersion, 4.0);
        ASSERT_EQ(loaded.problems.size(), 1u);
        EXPECT_NE(loaded.problems[0].find("is a folder"), std::string::npos) << loaded.problems[0];
        EXPECT_FALSE(std::filesystem::exists(Path(name)));
        std::filesystem::remove_all(Path(std::string(name) + ".broken-20260101-080000"));

        ASSERT_TRUE(Save(0, versions).dataSaved);
        EXPECT_EQ(Load().documents.size(), 1u);
    }
}

TEST_F(AccountStoreTest, ADataFileThatCannotBeReadIsKeptAndNeverSavedOver) {
    // A link that loops: there, but no one can read it.
    std::filesystem::create_symlink("data.o", Path("data.o"));
    LoadedAccountStore loaded = Load();
    EXPECT_TRUE(loaded.documents.empty());
    // A file that cannot be read at all is not broken, so it is neither moved nor replaced; only a
    // problem is reported.
    EXPECT_FALSE(loaded.dataFileBroken);
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_NE(loaded.problems[0].find("kept and not saved over"), std::string::npos)
        << loaded.problems[0];

    // The same store object is the one the program saves with.
    AccountStore store(dir);
    store.LoadAccountStore(clock);
    Add(Account("u1", true));
    auto owners = Owners();
    StoreSaveResult saved = store.SaveAccountStore({}, owners, 0);
    EXPECT_FALSE(saved.dataSaved);
    EXPECT_TRUE(saved.versionsSaved);
    ASSERT_EQ(saved.problems.size(), 1u);
    EXPECT_NE(saved.problems[0].find("not saved"), std::string::npos) << saved.problems[0];
    EXPECT_EQ(std::filesystem::read_symlink(Path("data.o")), "data.o");
}

TEST_F(AccountStoreTest, ASymbolicLinkToTheDataFileStaysALink) {
    std::filesystem::create_directories(Path("elsewhere"));
    // data.o is a link to a file that does not yet exist in a subfolder. Saves must write the
    // target and leave the link in place.
    std::filesystem::create_symlink("elsewhere/accounts.o", Path("data.o"));
    Add(Account("u1", true));
    ASSERT_TRUE(Save().dataSaved);
    Add(Account("u2", true));
    ASSERT_TRUE(Save().dataSaved);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("data.o")));
    EXPECT_EQ(std::filesystem::status(Path("elsewhere/accounts.o")).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Load().documents.size(), 2u);
    EXPECT_EQ(Files(), (std::set<std::string>{"data.o", "elsewhere", "ver.o"}));
}

TEST_F(AccountStoreTest, SavesCutShortLeaveNothingBehindAfterTheNextStart) {
    std::filesystem::create_directories(Path("elsewhere"));
    std::filesystem::create_symlink("elsewhere/accounts.o", Path("data.o"));
    Add(Account("u1", true));
    ASSERT_TRUE(Save().dataSaved);
    // Temporaries are named after their file plus ".tmp-" and six characters. The load removes the
    // four that belong to the store, including the one beside the link target, and reports each.
    // local.o's temporary is not the store's and stays.
    Write("elsewhere/accounts.o.tmp-Ab12Cd", "half a store with a login key");
    Write("data.o.tmp-Ab12Cd", "half a store");
    Write("ver.o.tmp-000001", "half");
    Write("err.o.tmp-zzzzzz", "0:");
    Write("local.o.tmp-zzzzzz", "not the store's");

    LoadedAccountStore loaded = Load();
    EXPECT_EQ(loaded.documents.size(), 1u);
    EXPECT_EQ(loaded.problems.size(), 4u);
    EXPECT_EQ(Files(),
              (std::set<std::string>{"data.o", "elsewhere", "local.o.tmp-zzzzzz", "ver.o"}));
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere/accounts.o.tmp-Ab12Cd")));
}

TEST_F(AccountStoreTest, FailedSaveLeavesTheOldFilesIntact) {
    Add(Account("u1", true));
    ASSERT_TRUE(Save(0).dataSaved);
    const std::string oldData = Read("data.o");
    const std::string oldVersions = Read("ver.o");

    // The disk fills up: no file of this process may grow past 16 bytes.
    accounts[0]->WithAccountDocument([](Json::Value& d) { d["LOGLIST"].append("more"); });
    // SIGXFSZ is ignored and the file size limit drops to 16 bytes, so each write fails with an
    // error instead of ending the process. The handler and the limit are restored right after the
    // save.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    StoreVersions newer;
    newer.mainMovieVersion = 8.0;
    StoreSaveResult saved = Save(0, newer);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(saved.dataSaved);
    EXPECT_FALSE(saved.versionsSaved);
    // One problem per file: data.o and ver.o each failed on their own.
    EXPECT_EQ(saved.problems.size(), 2u);
    EXPECT_EQ(Read("data.o"), oldData);
    EXPECT_EQ(Read("ver.o"), oldVersions);
    EXPECT_EQ(Files(), (std::set<std::string>{"data.o", "ver.o"}));
}

TEST_F(AccountStoreTest, MissingFolderIsReportedNotThrown) {
    Add(Account("u1"));
    auto owners = Owners();
    // A folder that does not exist makes both writes fail; the failures come back as two problems
    // and nothing is thrown.
    StoreSaveResult saved = AccountStore(dir / "missing").SaveAccountStore({}, owners, 0);
    EXPECT_FALSE(saved.dataSaved);
    EXPECT_FALSE(saved.versionsSaved);
    EXPECT_EQ(saved.problems.size(), 2u);
    // The key is still dropped in memory: that step comes before the writing.
    EXPECT_EQ(accounts[0]->Snapshot()["info"]["flag"], Json::Value(""));
}

TEST_F(AccountStoreTest, SaveTakesAConsistentSnapshotWhileThePumpWrites) {
    Add(Account("u1", true));
    std::atomic<bool> stop{false};
    // The pump appends a line and sets lastLine to the same number in one locked call, trimming
    // the log to 100 lines. A consistent snapshot must therefore show the last line matching
    // lastLine.
    std::thread pump([&] {
        for (int i = 0; !stop; ++i) {
            accounts[0]->WithAccountDocument([&](Json::Value& d) {
                Json::Value& log = d["LOGLIST"];
                log.append("line " + std::to_string(i));
                if (log.size() > 100) {
                    Json::Value dropped;
                    log.removeIndex(0, &dropped);
                }
                d["data"]["lastLine"] = i;
            });
            std::this_thread::yield();
        }
    });
    for (int save = 0; save < 20; ++save) {
        ASSERT_TRUE(Save(0).dataSaved);
        Json::Value stored = ParseJson(DecodeDataFile(Read("data.o"))->accountTexts.at(0));
        ASSERT_TRUE(stored.isObject());
        // The log and the marker written together are seen together.
        const Json::Value& log = stored["LOGLIST"];
        // lastLine is missing if a save happened before the pump's first write.
        if (stored["data"].isMember("lastLine")) {
            EXPECT_EQ(log[log.size() - 1].asString(),
                      "line " + std::to_string(stored["data"]["lastLine"].asInt()));
        }
    }
    // The pump is stopped and joined before the fixture destroys the documents it writes to.
    stop = true;
    pump.join();
}

TEST(CrashRecords, LinesAndTheirNumbers) {
    // CR LF and LF both end a line. An empty line between records is kept, a final line break adds
    // no empty element, and empty input gives no lines.
    EXPECT_EQ(SplitCrashRecordLines("0:3\r\n1:2\r\n"), (std::vector<std::string>{"0:3", "1:2"}));
    EXPECT_EQ(SplitCrashRecordLines("0:3\n\n5:2"), (std::vector<std::string>{"0:3", "", "5:2"}));
    EXPECT_TRUE(SplitCrashRecordLines("").empty());

    struct Case {
        const char* line;
        bool valid;
        int index;
        int state;
    };
    // Numbers are read leniently. Leading spaces and trailing junk are ignored, text that is not a
    // number gives 0, a third field is ignored and negative values are accepted. Only a line with
    // no colon, including the empty line, is rejected.
    const Case cases[] = {
        {"0:3", true, 0, 3},       {"12:2", true, 12, 2}, {" 5:2x", true, 5, 2},
        {"a:b", true, 0, 0},       {"1:2:3", true, 1, 2}, {"-1:3", true, -1, 3},
        {"no colon", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto record = ParseCrashRecord(c.line);
        ASSERT_EQ(record.has_value(), c.valid) << c.line;
        if (!record) continue;
        EXPECT_EQ(record->index, c.index) << c.line;
        EXPECT_EQ(record->loginState, c.state) << c.line;
    }
}
