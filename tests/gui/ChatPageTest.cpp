/*
 * Drives the chat page against a real session. The fixture puts a level-30 player with one item
 * and two friends, one online and one offline, into the account document. Each test then shows the
 * page and checks three things: its widgets, the requests queued on the session, and the document
 * afterwards. Every read and write of the document goes through WithAccountDocument, and the chat
 * log is only reached inside such a call.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "gui/GuiFixture.h"
#include "gui/pages/CDlgChat.h"
#include "gui/pages/ListConventions.h"
#include "protocol/Json.h"

namespace wz3::test {
namespace {

class ChatPageTest : public GuiTest {
  protected:
    // page is declared before account, so it is built from the fixture's services first. The
    // account is only assigned in the body, and each test calls ShowSession afterwards.
    ChatPageTest() : page(services) {
        account = AddAccount("a0");
        GivePlayerData(account, ParseJson(R"({"player":{"level":30},"items":[{"id":5,)"
                                          R"("baseId":10008,"amount":3}]})"));
        Edit([](Json::Value& d) {
            d["data"]["playerList"] = ParseJson(
                R"([{"name":"好友甲","friendId":11,"online":true,"level":31,"corpsName":"虎豹骑"},)"
                R"({"name":"好友乙","friendId":12,"online":false,"level":20,"corpsName":""}])");
        });
    }
    void Edit(const std::function<void(Json::Value&)>& change) {
        account.session->WithAccountDocument(change);
    }
    Json::Value Document() {
        // Document hands back a copy taken under the document lock, so assertions never touch the
        // live document.
        Json::Value copy;
        Edit([&](Json::Value& d) { copy = d; });
        return copy;
    }
    void Click(int id) { static_cast<QPushButton*>(page.Control(id))->click(); }
    // Joins each queued request's module and action into a code and keeps the bodies whose code
    // matches exactly, in queue order. For example, module 19 and action 9 give "19_9".
    std::vector<std::string> Pending(const char* code) {
        std::vector<std::string> bodies;
        for (const SENDSTRCT& r : account.session->Requests().Pending())
            if (std::to_string(r.module) + "_" + std::to_string(r.action) == code)
                bodies.push_back(r.body);
        return bodies;
    }

    // The chat group keeps the log; call it under the document lock.
    Chat& Log() { return *account.session->FindActivity<Chat>(); }

    CDlgChat page;
    ShownAccount account;
};

TEST_F(ChatPageTest, ShowsTheLogAsPlainTextAndFollowsItLive) {
    // The tags and the trailing \x01 byte check that the log shows the text verbatim instead of
    // rendering it.
    const std::string markup = "<b>粗体</b> <a href=\"x\">链接</a>\x01";
    // The entries are added inside Edit because Log must be called under the document lock.
    Edit([&](Json::Value&) {
        Log().AddEntry(2, "<i>甲</i>", markup, "01-05 10:00:00");
        Log().AddEntry(-3, "系统", "公告", "01-05 10:00:01");
    });
    page.ShowSession(account);
    QTreeWidget* log = page.LogList();
    ASSERT_EQ(log->topLevelItemCount(), 2);
    // The channel number picks the first column's label: 2 shows as 世界, -3 as 其它, and 3 (further
    // down) as 军团.
    EXPECT_EQ(log->topLevelItem(0)->text(0), QStringLiteral("世界"));
    EXPECT_EQ(log->topLevelItem(0)->text(1).toStdString(), "<i>甲</i>");
    EXPECT_EQ(log->topLevelItem(0)->text(2).toStdString(), markup);
    EXPECT_EQ(log->topLevelItem(1)->text(0), QStringLiteral("其它"));
    EXPECT_EQ(page.FriendList()->topLevelItemCount(), 2);
    EXPECT_EQ(RowCells(page.FriendList()->topLevelItem(0)),
              (std::vector<std::string>{"好友甲", "31", "在线", "虎豹骑"}));

    // Once the page is active, new log entries appear only when the timers run through
    // kLogRefreshEvery refresh periods.
    page.SetActive(true);
    Edit([&](Json::Value&) { Log().AddEntry(3, "乙", "军团里的话", "t"); });
    timers.Advance(CMyDialog::kRefreshPeriodMs * CDlgChat::kLogRefreshEvery);
    ASSERT_EQ(log->topLevelItemCount(), 3);
    EXPECT_EQ(log->topLevelItem(2)->text(0), QStringLiteral("军团"));
}

TEST_F(ChatPageTest, SendsOnTheChosenChannelAndOffersTheTextAgain) {
    page.ShowSession(account);
    page.Channel()->setCurrentIndex(0);
    page.Text()->setEditText(QStringLiteral("私下说"));
    // On the first channel with no friend selected, sending is refused with a message and nothing
    // is queued.
    Click(CDlgChat::kSendId);
    EXPECT_EQ(boxes.TakeShown(), (std::vector<std::string>{"私聊请在左边选择好友"}));
    EXPECT_TRUE(Pending("19_9").empty());

    // The second friend is offline (friendId 12), yet the text is still queued for them.
    page.FriendList()->setCurrentItem(page.FriendList()->topLevelItem(1));
    Click(CDlgChat::kSendId);
    EXPECT_EQ(Pending("19_9"), (std::vector<std::string>{R"({"friendId":12,"message":"私下说"})"}));

    page.Channel()->setCurrentIndex(1);
    // The quote and the %s check that the body escapes the quote as \" and that the text is never
    // treated as a format string.
    page.Text()->setEditText(QStringLiteral("大家好\"%s"));
    Click(CDlgChat::kSendId);
    EXPECT_EQ(Pending("15_1"),
              (std::vector<std::string>{R"({"channel":2,"content":"大家好\"%s","target":null})"}));
    // Both sent texts are offered again in the edit's list, with the latest at index 1.
    ASSERT_EQ(page.Text()->count(), 2);
    EXPECT_EQ(page.Text()->itemText(1).toStdString(), "大家好\"%s");
    EXPECT_EQ(page.LogList()->topLevelItemCount(), 1) << "the private line";

    // Clearing empties the offered texts and also stores an empty array under
    // set.YFDG.conten_oldlist.
    Click(CDlgChat::kClearSentId);
    EXPECT_EQ(page.Text()->count(), 0);
    EXPECT_EQ(Document()["set"]["YFDG"]["conten_oldlist"], Json::Value(Json::arrayValue));
}

TEST_F(ChatPageTest, RaisingTheLogLimitAsksFirst) {
    page.ShowSession(account);
    // 200 is the limit that the settings defaults give this account.
    EXPECT_EQ(page.MaxCount()->value(), 200);
    page.MaxCount()->setValue(5000);
    boxes.answers = {false};
    // Raising the limit asks first. The recorded answer is no, so the stored limit stays at 200.
    Click(CMyDialog::kSaveButtonId);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text,
              "设置保存太多的聊天记录会花费更多的内存，可能会造成软件的不稳定！是否真的要设置？");
    EXPECT_EQ(AsInt(Document()["set"]["chat"]["max_count"]), 200);

    // The timers pass kSaveReenableMs before the next save click, after which that save is
    // expected to take effect.
    timers.Advance(CMyDialog::kSaveReenableMs);
    page.MaxCount()->setValue(5000);
    boxes.answers = {true};
    Click(CMyDialog::kSaveButtonId);
    EXPECT_EQ(AsInt(Document()["set"]["chat"]["max_count"]), 5000);

    timers.Advance(CMyDialog::kSaveReenableMs);
    page.MaxCount()->setValue(100);
    Click(CMyDialog::kSaveButtonId);
    // Lowering the limit to 100 saves at once, and the asked count stays at 2.
    EXPECT_EQ(boxes.asked.size(), 2u) << "lowering it does not ask";
    EXPECT_EQ(AsInt(Document()["set"]["chat"]["max_count"]), 100);
}

}  // namespace
}  // namespace wz3::test
