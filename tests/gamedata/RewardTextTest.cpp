// Reward and cost text on a real session: the wording of both tables, the
// counters through the attribute setter, items, heroes, treasures, skills,
// buffs, levels and the day statistics.
#include "gamedata/RewardText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "GameDataFiles.h"
#include "gamedata/GameConfig.h"
#include "gamedata/ItemUse.h"
#include "protocol/Clock.h"
#include "protocol/Format.h"
#include "protocol/Json.h"
#include "session/CMainWz3.h"
#include "session/SessionEvents.h"

using namespace wz3;

namespace {

// These are the fewest tables the tests need: item, hero, skill and treasure names for the
// wordings, plus two level rows. Level 2's exp is written as the string "250", and
// StatusLineReadsTheLevelTable expects LevelExp(2) to read it as 250.
constexpr std::string_view kTables = R"({
"pack.ItemConfig":[{"id":"10202","name":"青铜剑"},{"id":"10101","name":"10级礼包"},
                   {"id":"10102","name":"20级礼包"}],
"hero.BaseHero":[{"id":"1001","name":"关羽"}],
"fight.SkillConfig":[{"id":"20001","name":"突击诀"}],
"treasure.BaseTreasure":[{"id":"70001","name":"传国玉玺"}],
"player.LevelConfig":[{"id":"1","exp":100},{"id":"2","exp":"250"}]
})";

// A fixed day key passed to SetDayKey, so the day statistics land under total[kDay], where Total
// reads them, whatever the clock shows.
constexpr const char* kDay = "2026-01-05";

// Records each SetStatusLine call as a (line, text) pair in call order and ignores the other view
// calls.
class RecordedStatus final : public SessionView {
  public:
    void SetStatusLine(int line, const std::string& text) override {
        lines.emplace_back(line, text);
    }
    void ShowStatusBlock(const std::array<std::string, kStatusLineCount>&) override {}
    void ShowLog(const std::vector<std::string>&) override {}
    void InsertLogLine(const std::string&) override {}
    void ShowLogSwitches(bool, bool) override {}
    std::vector<std::pair<int, std::string>> lines;
};

class RewardTextTest : public test::DataFolderTest {
  protected:
    // The tables are written before LoadGameConfig reads them, and the session gets &config_ as
    // its level source. RewardText is created last because it takes the session, the config and
    // the session's hooks. The subscription counts ItemsGranted events for the item tests.
    RewardTextTest() {
        WriteLocalData(kTables);
        EXPECT_TRUE(config_.LoadGameConfig());
        SessionServices services;
        services.clock = &clock_;
        services.dataDir = folder_;
        services.levels = &config_;
        session_ = std::make_unique<CMainWz3>(1, services);
        session_->SetDayKey(kDay);
        SetPlayer(R"({"player":{"level":5,"exp":40},"wallet":{"copper":100}})");
        session_->Hooks().Subscribe<ItemsGranted>([this] { ++itemsGranted_; });
        text_ = std::make_unique<RewardText>(*session_, config_, &session_->Hooks());
    }

    // Replaces the whole content object, so each call drops the items, counters and anything else
    // an earlier call in the same test wrote there.
    void SetPlayer(std::string_view content) {
        session_->WithAccountDocument(
            [&](Json::Value& doc) { doc["data"]["10_7"]["content"] = ParseJson(content); });
    }
    const Json::Value& Content() { return session_->Document()["data"]["10_7"]["content"]; }
    int64_t Total(const char* name, const char* kind) {
        return AsInt64(session_->Document()["total"][kDay][name][kind]);
    }
    std::vector<SENDSTRCT> Requests() { return session_->Requests().Pending(); }
    bool Logged(const std::string& text) {
        for (const std::string& line : session_->LogLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // With apply false only the text is produced; the player data and the day statistics stay as
    // they were.
    std::string Rewards(std::string_view entries, bool apply = true) {
        return text_->FormatRewards(ParseJson(entries), apply);
    }
    std::string Costs(std::string_view entries) { return text_->FormatCosts(ParseJson(entries)); }

    ManualClock clock_;
    GameConfig config_{folder_};
    std::unique_ptr<CMainWz3> session_;
    int itemsGranted_ = 0;
    std::unique_ptr<RewardText> text_;
};

}  // namespace

// Formats each entry both as a reward, without applying it, and as a cost. A code a table does not
// know falls back to a text with the code and the kind's ordinal, or to an empty or generic cost.
TEST_F(RewardTextTest, RewardAndCostWordings) {
    // The type may be a name or an object with an ordinal, and the fallback shows which ordinal a
    // name maps to: CURRENCY 1, ACTION_POINT 6, TITLE 10, SOUL 11, MEDAL 18, SCORE 20, and -1 for
    // an unknown name such as "gold". The last case shows number handling: code 0.9 becomes
    // currency 0 and amount -7.8 prints as 7, so the fraction is cut off and the sign dropped, as
    // with the ITEM amount of -2.
    struct Case {
        const char* entry;
        const char* reward;
        const char* cost;
    } cases[] = {
        {R"({"type":"CURRENCY","code":0,"amount":5})", "5银两", "5银两"},
        {R"({"type":"CURRENCY","code":1,"amount":5})", "5金砖", "5金砖"},
        {R"({"type":"CURRENCY","code":2,"amount":5})", "5礼券", "5礼券"},
        {R"({"type":"CURRENCY","code":3,"amount":5})", "绑定金砖5", "5绑定金砖"},
        {R"({"type":"CURRENCY","code":4,"amount":5})", "5玉石", "5玉石"},
        {R"({"type":"CURRENCY","code":5,"amount":5})", "5捐献", "5捐献"},
        {R"({"type":"CURRENCY","code":6,"amount":5})", "5勋章", "5勋章"},
        {R"({"type":"CURRENCY","code":7,"amount":5})", "未知(code:7 type:1)", ""},
        {R"({"type":{"ordinal":11},"code":5,"amount":3})", "3军需物资", "3鼓舞"},
        {R"({"type":"SOUL","code":0,"amount":4})", "4蓝魂", "4蓝魂"},
        {R"({"type":"SOUL","code":1,"amount":4})", "4紫魂", "4紫魂"},
        {R"({"type":"SOUL","code":2,"amount":4})", "4金魂", "4金魂"},
        {R"({"type":"SOUL","code":3,"amount":4})", "4橙魂", "4橙魂"},
        {R"({"type":"SOUL","code":4,"amount":4})", "4星魂", "4星魂"},
        {R"({"type":"SOUL","code":6,"amount":4})", "4战魂", "战魂:4"},
        {R"({"type":"SOUL","code":7,"amount":4})", "4军威", "4军威"},
        {R"({"type":"SOUL","code":8,"amount":4})", "未知(code:8 type:11)", ""},
        {R"({"type":"ACTION_POINT","code":0,"amount":2})", "2体力", "2体力"},
        {R"({"type":"ACTION_POINT","code":1,"amount":2})", "MULTI:2", "MULTI:2"},
        {R"({"type":"ACTION_POINT","code":2,"amount":2})", "增加2次斩将次数", "2斩将次数"},
        {R"({"type":"ACTION_POINT","code":3,"amount":2})", "2精力", "2精力"},
        {R"({"type":"ACTION_POINT","code":7,"amount":2})", "未知(code:7 type:6)", ""},
        {R"({"type":"ITEM","code":10202,"amount":-2})", "青铜剑(2)", "物品:青铜剑(2)"},
        {R"({"type":"ITEM","code":99,"amount":2})", "(2)", "物品:(2)"},
        {R"({"type":"EQUIP","code":10202,"amount":2})", "青铜剑(2)", "未知:2"},
        {R"({"type":"TREASURE","code":70001,"amount":1})", "宝物:传国玉玺", "未知:1"},
        {R"({"type":"HERO","code":1001,"amount":1})", "关羽(武将)", "未知:1"},
        {R"({"type":"SKILL","code":0,"amount":1,"contents":"20001"})", "突击诀(技能)", "未知:1"},
        {R"({"type":"RIDING","code":0,"amount":3})", "坐骑:3", "未知:3"},
        {R"({"type":"DAILY","code":0,"amount":3})", "DAILY(amount:3)", "未知:3"},
        {R"({"type":"TITLE","code":9022,"amount":5})", "5白银甲士称号", "未知:5"},
        {R"({"type":"TITLE","code":1,"amount":5})", "未知(code:1 type:10)", "未知:5"},
        {R"({"type":"GROW","code":4,"amount":3})", "武将成长(code:4)", "未知:3"},
        {R"({"type":"VIP","code":0,"amount":1})", "VIP:(amount:1)", "未知:1"},
        {R"({"type":"SPEED","code":0,"amount":30})", "加速:30", "未知:30"},
        {R"({"type":"EXPVIP","code":0,"amount":30})", "30EXPVIP", "未知:30"},
        {R"({"type":"TACTICS_BOOK","code":0,"amount":3})", "TACTICS_BOOK:(amount:3)", "未知:3"},
        {R"({"type":"TACTICS_EXP","code":0,"amount":7})", "7战法经验", ""},
        {R"({"type":"MEDAL","code":0,"amount":7})", "未知(code:0 type:18)", "未知:7"},
        {R"({"type":"BUFF","code":0,"amount":1})", "BUFF:1", "未知:1"},
        {R"({"type":"SCORE","code":0,"amount":8})", "战功:8", "未知:8"},
        {R"({"type":"SCORE","code":1,"amount":8})", "未知(code:1 type:20)", "未知:8"},
        {R"({"type":{"ordinal":25},"code":2,"amount":8})", "未知(code:2 type:25)", "未知:8"},
        {R"({"type":"gold","code":2,"amount":8})", "未知(code:2 type:-1)", "未知:8"},
        {R"({"code":3,"amount":9})", "9经验", "未知:9"},  // no type: kind 0
        {R"({"type":"CURRENCY","code":0.9,"amount":-7.8})", "7银两", "7银两"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rewards(c.entry, false), c.reward) << c.entry;
        EXPECT_EQ(Costs(c.entry), c.cost) << c.entry;
    }
}

// A single object is formatted like a one-element list, and null or an empty array gives an empty
// text. Entries are joined with commas. An unknown currency code still adds its fallback to the
// reward text, but its empty cost text is left out together with its comma.
TEST_F(RewardTextTest, ListsSingleEntriesAndCommas) {
    const std::pair<const char*, const char*> cases[] = {
        {"null", ""},
        {"[]", ""},
        {R"({"type":"CURRENCY","code":0,"amount":5})", "5银两"},
        {R"([{"type":"CURRENCY","code":0,"amount":5},{"type":"SOUL","code":0,"amount":2}])",
         "5银两,2蓝魂"},
        {R"([{"type":"CURRENCY","code":0,"amount":5},{"type":"CURRENCY","code":9,"amount":1}])",
         "5银两,未知(code:9 type:1)"},
    };
    for (const auto& [entries, text] : cases) EXPECT_EQ(Rewards(entries, false), text) << entries;
    EXPECT_EQ(
        Costs(
            R"([{"type":"CURRENCY","code":0,"amount":5},{"type":"CURRENCY","code":9,"amount":1}])"),
        "5银两");
}

TEST_F(RewardTextTest, CountersTakeTheServersTotalOrAddTheAmount) {
    // When contents is present, it is the server's new total, and the counter is set to it for
    // rewards and costs alike: 12000 either way. Without it, a reward adds the amount's absolute
    // value and a cost subtracts it: 100 + 500 = 600 and 100 - 500 = -400, so the counter may go
    // below zero. The text reads 500 in all four cases.
    struct Case {
        const char* entry;
        bool reward;
        int copper;
    } cases[] = {
        {R"([{"type":"CURRENCY","code":0,"amount":-500,"contents":12000}])", true, 12000},
        {R"([{"type":"CURRENCY","code":0,"amount":-500,"contents":12000}])", false, 12000},
        {R"([{"type":"CURRENCY","code":0,"amount":-500}])", true, 600},
        {R"([{"type":"CURRENCY","code":0,"amount":-500}])", false, -400},
    };
    for (const Case& c : cases) {
        SetPlayer(R"({"wallet":{"copper":100}})");
        EXPECT_EQ(c.reward ? Rewards(c.entry) : Costs(c.entry), "500银两");
        EXPECT_EQ(Content()["wallet"]["copper"], c.copper) << c.entry << " " << c.reward;
    }
    // Without apply nothing changes.
    SetPlayer(R"({"wallet":{"copper":100}})");
    Rewards(R"({"type":"CURRENCY","code":0,"amount":500})", false);
    EXPECT_EQ(Content()["wallet"]["copper"], 100);
    // Every counter of the tables lands on its own member.
    const std::tuple<const char*, const char*, const char*> members[] = {
        {R"({"type":"CURRENCY","code":3,"amount":4})", "wallet", "inter"},
        {R"({"type":"SOUL","code":5,"amount":4})", "soul", "spirit"},
        {R"({"type":"SOUL","code":3,"amount":4})", "soul", "orange"},
        {R"({"type":"ACTION_POINT","code":2,"amount":4})", "actionPoint", "chop"},
        {R"({"type":"ACTION_POINT","code":3,"amount":4})", "actionPoint", "chakura"},
    };
    // Each entry adds 4 to a member that is absent from the fresh content, so reading 4 shows the
    // amount landed on that section and member.
    for (const auto& [entry, section, member] : members) {
        Rewards(entry);
        EXPECT_EQ(Content()[section][member], 4) << entry;
    }
    // MULTI has no member in the player data: nothing is kept anywhere.
    Rewards(R"({"type":"ACTION_POINT","code":1,"amount":4})");
    // A MULTI reward has no counter member, and applying it must not leave an err member on the
    // document.
    EXPECT_FALSE(session_->Document().isMember("err"));
}

TEST_F(RewardTextTest, CountersRedrawTheirStatusLine) {
    RecordedStatus view;
    session_->SetView(&view);
    session_->SetDisplayed(true);
    view.lines.clear();
    Rewards(R"({"type":"CURRENCY","code":0,"amount":5})");
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), std::make_pair(2, std::string("银两:105")));
    // Detaches the local view before it is destroyed at the end of the test, because the session
    // fixture outlives it.
    session_->SetView(nullptr);
}

TEST_F(RewardTextTest, StatisticsOnlyUnderTheEntrysOwnName) {
    Rewards(
        R"([{"type":"CURRENCY","code":0,"amount":5},{"type":"TREASURE","code":70001,"amount":1,"contents":[]}])");
    EXPECT_EQ(Total("银两", "Rewards"), 5);
    // After the first call the day holds only the currency's name, so the treasure with empty
    // contents added no total.
    EXPECT_EQ(session_->Document()["total"][kDay].getMemberNames(),
              std::vector<std::string>{"银两"});
    Costs(R"({"type":"CURRENCY","code":0,"amount":3})");
    Costs(R"({"type":{"ordinal":11},"code":5,"amount":2})");
    Rewards(R"({"type":{"ordinal":11},"code":5,"amount":2})");
    Rewards(R"({"type":"ACTION_POINT","code":2,"amount":2})");      // no statistics name
    Rewards(R"({"type":"CURRENCY","code":0,"amount":50})", false);  // not applied, not counted
    EXPECT_EQ(Total("银两", "Rewards"), 5);
    EXPECT_EQ(Total("银两", "Costs"), 3);
    EXPECT_EQ(Total("鼓舞", "Costs"), 2);
    EXPECT_EQ(Total("军需", "Rewards"), 2);
    // The ordinal-11 code-5 entry counts under one name as a cost and another as a reward. The
    // action point with code 2 has no statistics name, and the unapplied reward is not counted,
    // which leaves three names.
    EXPECT_EQ(session_->Document()["total"][kDay].size(), 3u);
    // An item without a name counts nowhere.
    Rewards(R"({"type":"ITEM","code":99,"amount":2})");
    EXPECT_EQ(session_->Document()["total"][kDay].size(), 3u);
}

TEST_F(RewardTextTest, ItemChanges) {
    // The reward's contents list changes to the cached items. ADD appends a stack built from the
    // change: itemType becomes type, owner is taken from corpsMember.player.id (77), and the
    // change's own type object is not kept. UPDATE sets the amount, an amount of 0 drops the stack
    // (id 2), and an unknown id (404) changes nothing, which leaves ids 1, 3 and 9.
    SetPlayer(R"({"corpsMember":{"player":{"id":77}},
                  "items":[{"id":1,"baseId":10202,"amount":5},{"id":2,"baseId":10101,"amount":1},
                           {"id":3,"baseId":10102,"amount":4}]})");
    EXPECT_EQ(Rewards(R"({"type":"ITEM","code":10202,"amount":2,"contents":[
        {"type":{"name":"ADD"},"id":9,"baseId":10202,"amount":2,"itemType":"SWORD","content":{},"createTime":5},
        {"type":{"name":"UPDATE"},"id":1,"amount":7},
        {"type":{"name":"UPDATE"},"id":2,"amount":0},
        {"type":{"name":"UPDATE"},"id":404,"amount":3}]})"),
              "青铜剑(2)");
    EXPECT_EQ(itemsGranted_, 1);
    Json::Value items = Content()["items"];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]["amount"], 7);
    EXPECT_EQ(items[1]["id"], 3);
    EXPECT_EQ(
        JsonCompact(items[2]),
        R"({"amount":2,"baseId":10202,"content":{},"createTime":5,"id":9,"owner":77,"type":"SWORD"})");

    // As a cost, REMOVE drops stack 9 entirely even though its amount 5 differs from the stack's
    // 2, and UPDATE sets stack 3 to 2. No ItemsGranted event follows a cost or an unapplied
    // reward.
    EXPECT_EQ(Costs(R"({"type":"ITEM","code":10202,"amount":1,"contents":[
        {"type":{"name":"REMOVE"},"id":9,"amount":5},{"type":{"name":"UPDATE"},"id":3,"amount":2}]})"),
              "物品:青铜剑(1)");
    items = Content()["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]["amount"], 2);
    EXPECT_EQ(itemsGranted_, 1);  // only after rewards
    Rewards(R"({"type":"ITEM","code":10202,"amount":1,"contents":[]})", false);
    EXPECT_EQ(itemsGranted_, 1);
}

TEST_F(RewardTextTest, OnlyACostsRemoveTakesTheWholeStack) {
    struct Case {
        bool reward;
        const char* change;
        int amount;
        int left;  // the stack's amount afterwards, 0 when it is gone
    };
    // Each stack starts at 5. For a reward, REMOVE acts like UPDATE and sets the amount, removing
    // the stack only at 0. For a cost, UPDATE does the same, but REMOVE takes the whole stack
    // whatever amount it carries.
    const Case cases[] = {
        {true, "REMOVE", 3, 3},  {true, "REMOVE", 0, 0},  {true, "UPDATE", 3, 3},
        {false, "REMOVE", 3, 0}, {false, "UPDATE", 3, 3}, {false, "UPDATE", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reward ? "reward " : "cost ") + c.change + " " +
                     std::to_string(c.amount));
        SetPlayer(R"({"items":[{"id":1,"baseId":10202,"amount":5}]})");
        const std::string entry = Format(R"({"type":"ITEM","code":10202,"amount":2,"contents":[)"
                                         R"({"type":{"name":"%s"},"id":1,"amount":%d}]})",
                                         c.change, c.amount);
        c.reward ? Rewards(entry) : Costs(entry);
        const Json::Value& items = Content()["items"];
        if (c.left == 0) {
            EXPECT_EQ(items.size(), 0u);
        } else {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0]["amount"], c.left);
        }
    }
}

TEST_F(RewardTextTest, TreasuresHeroesSkillsAndBuffsAreAppended) {
    // The first hero's type is the string HERO, and the second's is an object naming PLAYER. The
    // skill reward is appended to the PLAYER hero's skills, giving ["20000","20001"], and the
    // first hero is left alone.
    SetPlayer(
        R"({"heros":[{"id":1,"type":"HERO"},{"id":2,"type":{"name":"PLAYER"},"skill":{"skills":["20000"]}}]})");
    // Each treasure content adds its inner treasure object, the hero content adds a third hero,
    // and the buff content starts a buffs array that did not exist before. Hero and skill rewards
    // are counted under their own names.
    Rewards(
        R"([{"type":"TREASURE","code":70001,"amount":1,"contents":[{"treasure":{"id":5}},{"treasure":{"id":6}}]},
                {"type":"HERO","code":1001,"amount":1,"contents":{"id":3,"baseId":1001}},
                {"type":"SKILL","code":0,"amount":1,"contents":"20001"},
                {"type":"BUFF","code":0,"amount":1,"contents":{"id":"G001"}}])");
    EXPECT_EQ(JsonCompact(Content()["treasures"]), R"([{"id":5},{"id":6}])");
    EXPECT_EQ(Content()["heros"].size(), 3u);
    EXPECT_EQ(JsonCompact(Content()["heros"][1]["skill"]["skills"]), R"(["20000","20001"])");
    EXPECT_EQ(JsonCompact(Content()["buffs"]), R"([{"id":"G001"}])");
    EXPECT_EQ(Total("关羽", "Rewards"), 1);
    EXPECT_EQ(Total("突击诀", "Rewards"), 1);
}

TEST_F(RewardTextTest, LevelAndExperience) {
    // At the same level, a lower experience (30 under 40) is ignored and a higher one (90) is
    // taken. A level-up takes both values and logs the announcement. Reaching level 10 with
    // LongZhu on sends only the gift use, since 43_2 starts above level 10. null contents change
    // nothing.
    struct Case {
        const char* player;
        const char* contents;
        bool longZhu;
        int level, exp;
        bool announced;
        std::vector<std::pair<std::string, std::string>> requests;  // code, body
    } cases[] = {
        // Same level: the experience only grows.
        {R"({"player":{"level":5,"exp":40}})", R"({"level":5,"exp":30})", false, 5, 40, false, {}},
        {R"({"player":{"level":5,"exp":40}})", R"({"level":5,"exp":90})", false, 5, 90, false, {}},
        // Level 20 uses the gift when it is cached, and only then.
        {R"({"player":{"level":19,"exp":40},"items":[{"id":8,"baseId":10102,"amount":3}]})",
         R"({"level":20,"exp":1})",
         false,
         20,
         1,
         true,
         {{"12_7", R"({"amount":3,"itemId": 8})"}}},
        {R"({"player":{"level":19,"exp":40},"items":[{"id":8,"baseId":10202,"amount":3}]})",
         R"({"level":20,"exp":1})",
         false,
         20,
         1,
         true,
         {}},
        {R"({"player":{"level":9},"items":[{"id":12345,"baseId":10101,"amount":1}]})",
         R"({"level":10,"exp":0})",
         true,
         10,
         0,
         true,
         {{"12_7", R"({"amount":1,"itemId":12345})"}}},
        // From level 11 with "LongZhu" on: "43_2" with the bare level.
        {R"({"player":{"level":24}})",
         R"({"level":25,"exp":3})",
         true,
         25,
         3,
         true,
         {{"43_2", "25"}}},
        {R"({"player":{"level":24}})", R"({"level":25,"exp":3})", false, 25, 3, true, {}},
        // No level and experience sent: nothing to apply.
        {R"({"player":{"level":24,"exp":7}})", "null", true, 24, 7, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player) + " " + c.contents);
        session_->Requests().Clear();
        session_->ClearLog();
        SetPlayer(c.player);
        // The LongZhu switch lives under set.other in the account document, outside the player
        // content, so it is set after SetPlayer in each case.
        session_->WithAccountDocument(
            [&](Json::Value& doc) { doc["set"]["other"]["LongZhu"] = c.longZhu; });
        const std::string entry =
            std::string(R"({"type":"EXP","code":0,"amount":12,"contents":)") + c.contents + "}";
        EXPECT_EQ(Rewards(entry), "12经验");
        EXPECT_EQ(Content()["player"]["level"], c.level);
        EXPECT_EQ(AsInt(Content()["player"]["exp"]), c.exp);
        EXPECT_EQ(Logged("【主将升级:" + std::to_string(c.level) + "级】"), c.announced);
        std::vector<std::pair<std::string, std::string>> sent;
        for (const SENDSTRCT& r : Requests())
            sent.emplace_back(std::to_string(r.module) + "_" + std::to_string(r.action), r.body);
        EXPECT_EQ(sent, c.requests);
        if (!c.requests.empty() && c.requests[0].first == "43_2") {
            // The 43_2 request is due one second after the manual clock's current tick.
            EXPECT_EQ(Requests()[0].dueTick, clock_.TickMs() + 1000);
        }
    }
}

// A count of -1, or one above the stack (9 of 7), uses the whole stack of 7, and 3 uses 3. An id
// with no cached stack returns false. A name lookup succeeds only when the player holds a stack of
// that item; the level-20 gift is in the tables but not held.
TEST_F(RewardTextTest, UseItemTakesTheStackOrPartOfIt) {
    SetPlayer(R"({"items":[{"id":7,"baseId":10202,"amount":7}]})");
    const std::pair<int, const char*> cases[] = {{-1, R"({"amount":7,"itemId": 7})"},
                                                 {3, R"({"amount":3,"itemId": 7})"},
                                                 {9, R"({"amount":7,"itemId": 7})"}};
    for (const auto& [count, body] : cases) {
        session_->Requests().Clear();
        EXPECT_TRUE(UseItem(*session_, 7, count));
        ASSERT_EQ(Requests().size(), 1u);
        EXPECT_EQ(Requests()[0].body, body);
    }
    EXPECT_FALSE(UseItem(*session_, 8, 1));
    EXPECT_FALSE(UseItemByName(*session_, config_, "20级礼包", -1));
    EXPECT_TRUE(UseItemByName(*session_, config_, "青铜剑", -1));
}

TEST_F(RewardTextTest, StatusLineReadsTheLevelTable) {
    SetPlayer(R"({"player":{"level":2,"exp":50}})");
    EXPECT_EQ(config_.LevelExp(2), 250);
    EXPECT_EQ(StatusLine(1, session_->Document(), 0, -1, &config_), "经验:50/250(20.0%)");
}
