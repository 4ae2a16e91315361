// The chat log and sending: channel pushes and announcements filled from the
// game's templates, the log's limit, friend messages and the friend list,
// and what sending needs (a horn for the world, a friend for a private line).

#include <gtest/gtest.h>

#include "activities/ActivityFixture.h"
#include "activities/chat/Chat.h"
#include "activities/chat/ChatLog.h"
#include "activities/common/TextFormat.h"
#include "gamedata-gen/GameDataGenerator.h"

namespace wz3::test {
namespace {

using Strings = std::vector<std::string>;

// Adds to the activity fixture direct access to the Chat group and helpers for its log, the horn
// stock and system announcements.
class ChatTest : public ActivityTest {
  protected:
    Chat& Group() { return *session->FindActivity<Chat>(); }
    Json::Value Log() { return Group().Entries(); }
    // "name|content" of every entry.
    Strings LogTexts() {
        Strings texts;
        for (const Json::Value& e : Log())
            texts.push_back(e["name"].asString() + "|" + e["content"].asString());
        return texts;
    }
    // Replaces the whole item list with one stack of base id 10008 under item id 77, the id that
    // the cost reply in the world-message test updates.
    void GiveHorns(int amount) {
        Json::Value horn(Json::objectValue);
        horn["id"] = 77;
        horn["baseId"] = 10008;
        horn["amount"] = amount;
        Content()["items"] = Json::Value(Json::arrayValue);
        Content()["items"].append(horn);
    }
    // Announcements are channel -3 pushes under "15_-1" carrying a template id and its data.
    void Announce(const std::string& id, const Json::Value& content) {
        Json::Value push(Json::objectValue);
        push["channel"] = -3;
        push["id"] = id;
        push["content"] = content;
        Deliver("15_-1", JsonCompact(push));
    }
};

TEST_F(ChatTest, ChannelPushesAreLoggedAsTheyCameAndTrimmedAtTheLimit) {
    // With a limit of 3, the fourth entry delivered below pushes out the oldest, "甲|one".
    Set()["chat"]["max_count"] = 3;
    // Markup, a format directive and control characters are only text.
    const std::string odd = "<b>hi</b> %s %n\x01\n\"q\"";
    // One push may carry an array, and each element becomes its own entry.
    Deliver("15_-1", R"([{"channel":2,"type":1,"name":"甲","content":"one","time":"10:00"},)"
                     R"({"channel":3,"name":"乙","content":"two"}])");
    Json::Value push(Json::objectValue);
    push["channel"] = 8;
    push["name"] = "<i>丙</i>";
    push["content"] = odd;
    Deliver("15_-1", JsonCompact(push));
    EXPECT_EQ(LogTexts(), (Strings{"甲|one", "乙|two", "<i>丙</i>|" + odd}));
    EXPECT_EQ(Log()[0]["type"], 2);
    EXPECT_EQ(Log()[0]["time"], "10:00");
    EXPECT_EQ(Log()[1]["time"], "01-05 10:00:00");  // none sent: the server's now
    EXPECT_STREQ(chat::ChannelName(Log()[2]["type"]), "组队");

    Deliver("15_-1", R"({"channel":2,"name":"丁","content":"four"})");
    EXPECT_EQ(LogTexts(), (Strings{"乙|two", "<i>丙</i>|" + odd, "丁|four"}));
    // Chat pushes fill only the chat log, not the account's log.
    EXPECT_TRUE(NewLog().empty());
}

TEST_F(ChatTest, TheDefaultLimitKeepsTheNewest200) {
    // 201 entries against the default limit of 200 drop only the first, "0".
    for (int i = 0; i < 201; ++i)
        Group().AddEntry(chat::kWorld, "n", std::to_string(i), "t");
    ASSERT_EQ(Log().size(), 200u);
    EXPECT_EQ(Log()[0]["content"], "1");
    EXPECT_EQ(Log()[199]["content"], "200");
}

TEST_F(ChatTest, TheLogKeptBesideTheDocumentIsWhatTheStoreWrites) {
    // A loaded account's log becomes the group's.
    session->WithAccountDocument([](Json::Value& d) {
        // The list loaded with the document is moved into the group, and the document itself no
        // longer has the key.
        d["set"]["YFDG"]["chat_list"] =
            ParseJson(R"([{"type":2,"name":"甲","content":"老的","time":"01-04 09:00:00"}])");
    });
    EXPECT_FALSE(session->Document()["set"]["YFDG"].isMember("chat_list"));
    Deliver("15_-1", R"({"channel":3,"name":"乙","content":"新的"})");
    EXPECT_EQ(LogTexts(), (Strings{"甲|老的", "乙|新的"}));

    Json::Value stored;
    // The stored copy gets the group's log back under chat_list, with old entries keeping their
    // own times, while the live document stays without it.
    session->WithStoredDocument([&](Json::Value& d) { stored = d; });
    EXPECT_EQ(stored["set"]["YFDG"]["chat_list"], Log());
    EXPECT_EQ(stored["set"]["YFDG"]["chat_list"][0]["time"], "01-04 09:00:00");
    EXPECT_FALSE(session->Document()["set"]["YFDG"].isMember("chat_list"));
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(ChatTest, AnnouncementsFillTheirTemplatesAndKeepTheRestAsText) {
    Json::Value silver(Json::objectValue);
    silver["type"] = "CURRENCY";
    silver["code"] = 0;
    silver["amount"] = 500;
    struct Case {
        const char* id;
        std::string content;
        std::string text;
    } cases[] = {
        {"5011", "{}", "服务器即将维护，请各位主公提前下线。"},
        {"5001", R"({"player":{"name":"张三"},"army":"399001","rewards":[)" + JsonCompact(silver) + "]}",
         "恭喜张三击败了南蛮藤甲兵，获得[500银两]！"},
        // Missing data leaves its placeholders empty.
        {"5003", R"({"players":[{"name":"甲"},{"name":"乙"}],"rewards":[null,)" +
                     JsonCompact(silver) + "]}",
         "甲、乙、结为异姓兄弟，获得与[500银两]！"},
        {"5005", R"({"country":{"name":"SHU"},"player":{"name":"李四"},"numbers":[7],"item":"10008"})",
         "蜀国的李四在国战中连斩[7]人，获得小号角！"},
        {"5010", R"({"player":{"name":"王五"},"numbers":[3,2,1]})",
         "王五在演武场取得[3]胜[2]负[1]平的战绩！"},
        {"5008", R"({"corp":{"name":"虎豹骑"}})", "[虎豹骑]军团在城战中大获全胜，全员获得！"},
        {"5009", R"({"corp":{"name":"白马"}})", "[白马]军团招兵买马，欢迎各路英雄加入！"},
        {"5002", R"({"player":{"name":"赵六"},"number":12})",
         "赵六在中坚守到第[12]波，威震天下！"},
        // A name that looks like a placeholder or markup stays as it is.
        {"5006", R"({"player":{"name":"<b>%player%$boss$</b>"},"boss":"399006"})",
         "世界BOSS孟获已被<b>%player%$boss$</b>最后一击击杀！"},
    };
    // Each announcement becomes the last entry, named 系统 with type -3, whatever the template.
    for (const Case& c : cases) {
        Announce(c.id, ParseJson(c.content));
        const Json::Value last = Log()[Log().size() - 1];
        EXPECT_EQ(last["name"], "系统") << c.id;
        EXPECT_EQ(last["type"], -3) << c.id;
        EXPECT_EQ(last["content"].asString(), c.text) << c.id;
    }
    // Other players' rewards are not this account's.
    EXPECT_EQ(DayTotal("银两", "Rewards"), 0);
}

TEST_F(ChatTest, TheCorpsDistributionAnnouncementGoesToTheAccountLog) {
    // Announcement 5007 differs: it goes to the account log and adds nothing to the chat log.
    Announce("5007", ParseJson(R"({"player":{"name":"军师"}})"));
    EXPECT_EQ(NewLog(), (Strings{"【收到军师的军团分配: 注意查收邮件！】"}));
    EXPECT_TRUE(Log().empty());
}

TEST_F(ChatTest, WorldMessagesNeedAHornAndEveryTextIsRememberedOnce) {
    // With no horns the world send is refused and logged, and nothing is queued.
    GiveHorns(0);
    Group().SendChat(chat::kWorld, "hello");
    EXPECT_EQ(NewLog(), (Strings{"【没有小号角了，无法在世界上发信息】"}));
    EXPECT_TRUE(PendingOf("15_1").empty());

    GiveHorns(2);
    const std::string text = R"(say "hi" \ <b>%s</b>)";
    // Two horns allow both world sends; the corps line needs none.
    Group().SendChat(chat::kWorld, text);
    Group().SendChat(chat::kWorld, text);
    Group().SendChat(chat::kCorps, "hello");
    const std::vector<SENDSTRCT> sent = PendingOf("15_1");
    ASSERT_EQ(sent.size(), 3u);
    // The body escapes quotes and backslashes and keeps the markup and %s as text, so parsing it
    // gives the text back.
    EXPECT_EQ(sent[0].body, R"({"channel":2,"content":"say \"hi\" \\ <b>%s</b>","target":null})");
    EXPECT_EQ(ParseJson(sent[0].body)["content"].asString(), text);
    EXPECT_EQ(sent[2].body, R"({"channel":3,"content":"hello","target":null})");
    // The text sent twice is remembered once.
    EXPECT_EQ(SentTexts(session->Document()), ParseJson(R"(["hello",)" + JsonString(text) + "]"));

    // The reply's UPDATE of item 77 sets the stack to 1 and logs the horn as the chat's cost.
    Deliver("15_1", R"({"code":0,"content":{"results":[{"type":"ITEM","code":10008,"amount":1,)"
                    R"("contents":[{"type":{"name":"UPDATE"},"id":77,"amount":1}]}]}})");
    EXPECT_EQ(NewLog(), (Strings{"【聊天花费:物品:小号角(1)】"}));
    EXPECT_EQ(Content()["items"][0]["amount"], 1);
}

TEST_F(ChatTest, PrivateMessagesGoToAFriendOfTheList) {
    // Friend entries keep only the listed fields, dropping "extra"; handling the reply also queues
    // one "34_20" request.
    Deliver("19_1", R"({"code":0,"content":{"friends":[{"friendId":1234567,"name":"好友",)"
                    R"("online":true,"level":30,"corpsName":"虎豹骑","extra":1}]}})");
    EXPECT_EQ(Group().Friends(), ParseJson(R"([{"friendId":1234567,"name":"好友","online":true,)"
                                           R"("level":30,"corpsName":"虎豹骑"}])"));
    EXPECT_EQ(PendingOf("34_20").size(), 1u);

    // A name not on the friend list is refused before anything is queued.
    Group().SendChat(chat::kPrivate, "hi", "路人");
    EXPECT_EQ(NewLog(), (Strings{"【聊天发送失败！没有找到好友！】"}));
    Group().SendChat(chat::kPrivate, "a \"b\"", "好友");
    ASSERT_EQ(PendingOf("19_9").size(), 1u);
    // The friend is addressed by friendId, and the own line is logged as "我->好友".
    EXPECT_EQ(PendingOf("19_9")[0].body, R"({"friendId":1234567,"message":"a \"b\""})");
    EXPECT_EQ(LogTexts(), (Strings{"我->好友|a \"b\""}));

    // A failing code only logs; the chat log keeps the sent line.
    Deliver("19_9", R"({"code":-2})");
    EXPECT_EQ(NewLog(), (Strings{"【给好友发送聊天消息失败！】"}));
    // An incoming private message is logged as it came, markup included, under the private
    // channel.
    Deliver("19_-9", R"({"name":"好友","message":"<script>x</script>","time":"11:00"})");
    EXPECT_EQ(LogTexts(), (Strings{"我->好友|a \"b\"", "好友|<script>x</script>"}));
    EXPECT_STREQ(chat::ChannelName(Log()[1]["type"]), "私聊");
}

}  // namespace
}  // namespace wz3::test
