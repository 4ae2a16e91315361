/*
 * Checks that CopySettings replaces the whole "set" object of one listed account's document with
 * the source's, choosing each side by a drop-down choice of index and display name, and that
 * SettingsCopyMessage gives the text shown for each outcome. Each test or case builds a fresh
 * Accounts fixture, so no copy carries over to the next. Refusals must leave the target unchanged.
 * Two entries sharing one display name must resolve to one document without locking it twice.
 */
#include "session/settings/CopySettings.h"

#include "protocol/Json.h"

#include <gtest/gtest.h>

#include <vector>

using namespace wz3;

namespace {

// list holds raw pointers to first and second, so an Accounts must stay where it was built while
// list is used; every test declares it as a local and never copies it.
struct Accounts {
    LockedAccountDocument first{ParseJson(
        R"({"info":{"flag":"k1"},"set":{"savekey":1,"saveLog":0,"battle":{"count":5},
            "other":{"DayCount":4}},"LOGLIST":["a"]})")};
    LockedAccountDocument second{
        ParseJson(R"({"info":{"flag":"k2"},"set":{"battle":{"count":100},"xsll":{}}})")};
    std::vector<SettingsCopyAccount> list{{"关羽(s1)", &first}, {"张飞(s1)", &second}};
};

}  // namespace

TEST(CopySettings, RefusalsComeFirstAndInOrder) {
    struct Case {
        SettingsCopyChoice source;
        SettingsCopyChoice target;
        SettingsCopyOutcome outcome;
        const char* message;
    };
    const Case cases[] = {
        {{-1, ""}, {-1, ""}, SettingsCopyOutcome::NoSource, "请先选择一个源帐号！"},
        {{-1, ""}, {1, "张飞(s1)"}, SettingsCopyOutcome::NoSource, "请先选择一个源帐号！"},
        {{0, "关羽(s1)"}, {-1, ""}, SettingsCopyOutcome::NoTarget, "请先选择一个目标帐号！"},
        {{0, "关羽(s1)"},
         {0, "关羽(s1)"},
         SettingsCopyOutcome::SameAccount,
         "源帐号和目标帐号不能是同一个帐号！"},
        {{0, "关羽(s1)"}, {1, "赵云(s1)"}, SettingsCopyOutcome::NotFound, "克隆失败！"},
    };
    for (const Case& c : cases) {
        Accounts accounts;
        // The target is snapshotted before the call so that a refused copy can be shown to have
        // changed nothing in it.
        const Json::Value before = accounts.second.Snapshot();
        SettingsCopyOutcome outcome = CopySettings(accounts.list, c.source, c.target);
        EXPECT_EQ(outcome, c.outcome) << c.message;
        EXPECT_EQ(SettingsCopyMessage(outcome), c.message);
        EXPECT_EQ(accounts.second.Snapshot(), before) << c.message;
    }
}

TEST(CopySettings, ReplacesTheTargetsWholeSettings) {
    Accounts accounts;
    SettingsCopyOutcome outcome = CopySettings(accounts.list, {0, "关羽(s1)"}, {1, "张飞(s1)"});
    ASSERT_EQ(outcome, SettingsCopyOutcome::Copied);
    EXPECT_EQ(SettingsCopyMessage(outcome), "克隆成功！");

    Json::Value source = accounts.first.Snapshot();
    Json::Value target = accounts.second.Snapshot();
    // Every group, the day counters and the plain keys; nothing the target
    // had of its own in "set" survives, and the rest of its document stays.
    EXPECT_EQ(target["set"], source["set"]);
    EXPECT_FALSE(target["set"].isMember("xsll"));
    EXPECT_EQ(target["info"]["flag"], Json::Value("k2"));
    EXPECT_FALSE(target.isMember("LOGLIST"));
    EXPECT_EQ(source["set"]["battle"]["count"], Json::Value(5));
}

TEST(CopySettings, TwoEntriesNamingOneAccountDoNotDeadlock) {
    // Two accounts may share a display name; both drop-down entries then
    // find the same session, which must not be locked twice.
    Accounts accounts;
    // Both entries now carry the source's name, so the target choice also finds the first
    // document; the copy still reports Copied, and the source's battle count stays 5.
    accounts.list[1].displayName = accounts.list[0].displayName;
    EXPECT_EQ(CopySettings(accounts.list, {0, "关羽(s1)"}, {1, "关羽(s1)"}),
              SettingsCopyOutcome::Copied);
    EXPECT_EQ(accounts.first.Snapshot()["set"]["battle"]["count"], Json::Value(5));
}
