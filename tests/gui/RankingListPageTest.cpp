/*
 * Tests for CDlgRankingList, which queues a ranking request for the chosen list and page, then
 * fills its table, page counter and own-place line from replies stored in the account document
 * under "module_action" keys. Requests are only queued while logged in. The fixture reads queued
 * requests back by code, and it writes replies straight into the document. A refresh period on the
 * fake timers makes the active page reread those replies. Paging buttons change the page number
 * sent in the next request.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/pages/CDlgRankingList.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class RankingListPageTest : public GuiTest {
  protected:
    RankingListPageTest() : page(services) {
        account = AddAccount("a0");
        // The player name 乙 set here is second in the VIP records and absent from the artifact
        // ranks, which matches the own places those two cases expect.
        Edit([](Json::Value& d) { d["data"]["10_7"]["content"]["player"]["name"] = "乙"; });
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    void Click(int id) { static_cast<QAbstractButton*>(page.Control(id))->click(); }
    std::vector<std::string> Row(int index) { return RowCells(page.List()->topLevelItem(index)); }
    // The bodies of the queued requests of `code`.
    std::vector<std::string> Asked(const std::string& code) {
        std::vector<std::string> bodies;
        for (const SENDSTRCT& r : account.session->Requests().Pending())
            if (std::to_string(r.module) + "_" + std::to_string(r.action) == code)
                bodies.push_back(r.body);
        return bodies;
    }
    void Refresh() { timers.Advance(CMyDialog::kRefreshPeriodMs); }

    CDlgRankingList page;
    ShownAccount account;
};

TEST_F(RankingListPageTest, APageOfTheFightRankingWithTheOwnPlaceAndItsPaging) {
    page.ShowSession(account);
    page.SetActive(true);
    Click(CDlgRankingList::ButtonId(RankingList::Fight));
    // The button is clicked while the session is not yet logged in, so no request is queued.
    EXPECT_EQ(Asked("28_1"), std::vector<std::string>{}) << "not logged in";

    account.session->SetLoginState(LoginState::LoggedIn);
    Click(CDlgRankingList::ButtonId(RankingList::Fight));
    // The first request asks for page 0, the first page counted from zero.
    EXPECT_EQ(Asked("28_1"),
              std::vector<std::string>{R"({"page":0,"rankType":{"name":"FIGHT","ordinal":1}})"});
    Edit([](Json::Value& d) {
        d["data"]["28_1"] = ParseJson(R"({"code":0,"content":{"count":25,"ranks":[
            {"rank":1,"name":"甲","level":60,"score":90000,"country":{"name":"魏"},"corpsName":"虎豹骑"},
            {"rank":2,"name":"乙","level":55,"score":80000,"country":{"name":"蜀"},"corpsName":""}]}})");
        d["data"]["28_2"] = ParseJson(R"({"code":0,"content":{"fight":2,"rank":2,"ranks":[]}})");
    });
    // Replies reach the table only when the refresh timer fires, not when the document changes.
    Refresh();
    ASSERT_EQ(page.List()->topLevelItemCount(), 2);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "甲", "60", "90000", "魏", "虎豹骑"}));
    // A count of 25 entries gives 3 pages, and the first is shown as 1.
    EXPECT_EQ(page.PageLine()->text(), QStringLiteral("1/3"));
    // The own place comes from the rank in the 28_2 reply, here 2.
    EXPECT_EQ(page.OwnPlaceLine()->text(), QStringLiteral("我的排名:2"));

    // The last page, then one past the end: the game answers no entries.
    account.session->Requests().Clear();
    // Clearing the queue first leaves only this click's request to check. Last asks for page 2,
    // the third of 3.
    Click(CDlgRankingList::kLastPageId);
    EXPECT_EQ(Asked("28_1"),
              std::vector<std::string>{R"({"page":2,"rankType":{"name":"FIGHT","ordinal":1}})"});
    // Next is not stopped at the last page: page 3 is requested and later shown as 4/3 over an
    // empty list.
    Click(CDlgRankingList::kNextPageId);
    Edit([](Json::Value& d) {
        d["data"]["28_1"] = ParseJson(R"({"code":0,"content":{"count":25,"ranks":[]}})");
        d["data"]["28_2"] = ParseJson(R"({"code":0,"content":{"fight":0,"rank":0,"ranks":[]}})");
    });
    Refresh();
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    EXPECT_EQ(page.PageLine()->text(), QStringLiteral("4/3"));
    // Rank 0 in the 28_2 reply shows the not-ranked text instead of a number.
    EXPECT_EQ(page.OwnPlaceLine()->text(), QStringLiteral("未上榜"));
    account.session->Requests().Clear();
    Click(CDlgRankingList::kFirstPageId);
    Click(CDlgRankingList::kPreviousPageId);
    // First queues page 0, and Previous from page 0 queues nothing more, so exactly one request is
    // pending.
    EXPECT_EQ(Asked("28_1"),
              std::vector<std::string>{R"({"page":0,"rankType":{"name":"FIGHT","ordinal":1}})"})
        << "no page before the first";
}

TEST_F(RankingListPageTest, TheOtherListsShowTheirOwnColumnsAndPlaces) {
    account.session->SetLoginState(LoginState::LoggedIn);
    page.ShowSession(account);
    page.SetActive(true);
    // The replies are stored before the clicks, so each list button fills the table at once
    // without waiting for a refresh.
    Edit([](Json::Value& d) {
        d["data"]["68_4"] = ParseJson(R"({"code":0,"content":{"count":1,"rank":1,"page":{"result":[
            {"rank":1,"name":"乙","playerLevel":40,"score":700,"devilLevel":40,"country":{"name":"吴"}}]}}})");
        d["data"]["24_6"] = ParseJson(R"({"code":0,"content":{"records":[
            {"name":"甲","level":60,"vip":9,"corps":"虎豹骑"},{"name":"乙","level":55,"vip":3,"corps":""}]}})");
        d["data"]["66_5"] = ParseJson(R"({"code":0,"content":{"ranks":[
            {"rank":1,"name":"丙","level":70,"afLevel":3,"star":2,"country":{"name":"魏"},"corpsName":"x"}]}})");
    });
    struct Case {
        RankingList list;
        std::vector<std::string> first;
        const char* own;
    };
    const Case cases[] = {
        {RankingList::DemonMerit, {"1", "乙", "40", "700", "40", "吴"}, "我的排名:1"},
        {RankingList::Vip, {"1", "甲", "60", "VIP9", "虎豹骑"}, "我的排名:2"},
        {RankingList::Artifact, {"1", "丙", "70", "3阶2星", "魏", "x"}, "未上榜"},
    };
    for (const Case& c : cases) {
        Click(CDlgRankingList::ButtonId(c.list));
        ASSERT_GE(page.List()->topLevelItemCount(), 1) << int(c.list);
        EXPECT_EQ(Row(0), c.first);
        EXPECT_EQ(page.OwnPlaceLine()->text(), QString::fromUtf8(c.own));
        EXPECT_EQ(page.PageLine()->text(), QStringLiteral("1/1"));
    }
}

}  // namespace
}  // namespace wz3::test
