// Module 15: the chat channels of each game server.
//   "15_1" {"channel","content","target"} -> {"code":0,"content":{"results":[cost]}}; the
//          world channel (2) costs one small horn ("10008"), none left: {"code":-1}; the
//          message then goes out as the push "15_-1"
//          [{"channel","type","name","content","time"}] to every player online on the
//          server (world), of the sender's corps (corps, 3), or back to the sender (the
//          team room, 8, and any other channel).
// Between requests the world channel lives on: every 30 s of server time one of
// the server's simulated other players says something, or, the second of every
// four times, the game announces something (the push {"channel":-3,"id","content","time"}
// with an id of "chat.Post" and the content its template names).

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "gamedata-gen/GameDataGenerator.h"
#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

namespace known = datagen::known;

constexpr int32_t kModule = 15;
constexpr int32_t kSend = 1;
constexpr int32_t kMessagePush = -1;
constexpr int32_t kWorldChannel = 2;
constexpr int32_t kCorpsChannel = 3;
constexpr int32_t kSystemChannel = -3;
constexpr int32_t kNoHorn = -1;
constexpr int32_t kEmptyText = -2;
constexpr size_t kLongestText = 300;
constexpr int64_t kChatterEveryMs = 30000;
constexpr int kAnnounceEvery = 4;
// After a long quiet time only the last few lines are said.
constexpr int kMostLinesAtOnce = 3;

constexpr const char* kOtherPlayers[] = {"路过的甄姬", "常山赵子龙", "江东小乔", "西凉马超"};
constexpr const char* kLines[] = {"有人一起打南蛮吗？", "求组队斩将！", "军团招人，活跃的来",
                                  "今天的凶兽好难打", "<b>世界</b> 100% 欢迎"};

// Returns a shared static null for a non-object body or a missing member, so reading a field never
// adds it to the parsed value.
const Json::Value& MemberOf(const Json::Value& object, const char* name) {
    static const Json::Value kNull;
    return object.isObject() && object.isMember(name) ? object[name] : kNull;
}

// Per-server chatter clock: nextMs is the end of the next 30 s slot (0 until the server's first
// request), and said counts every line passed so far, including skipped ones; it picks the
// speaker, the line and whether an announcement is due.
struct Chatter {
    int64_t nextMs = 0;
    int said = 0;
};

Json::Value Message(int32_t channel, const std::string& name, const std::string& text,
                    int64_t nowMs) {
    Json::Value m(Json::objectValue);
    m["channel"] = channel;
    m["type"] = channel;
    m["name"] = name;
    m["content"] = text;
    m["time"] = Json::Int64(nowMs);
    return m;
}

// An announcement whose content holds what its template names, from the
// server's own players and the game data's rows.
Json::Value Announcement(const std::vector<SimAccount>& players, int said, int64_t nowMs) {
    Json::Value content(Json::objectValue);
    // Names wrap around the online players by index; with nobody online every name is one fixed
    // placeholder.
    auto name = [&](size_t i) {
        Json::Value p(Json::objectValue);
        p["name"] = players.empty() ? std::string("无名") : players[i % players.size()].player.name;
        return p;
    };
    Json::Value silver(Json::objectValue);
    silver["type"] = "CURRENCY";
    silver["code"] = 0;
    // Silver cycles through 1000 to 5000 by said modulo 5; since announcements fall on said ≡ 1
    // mod 4, said=1 gives 2000 and said=5 gives 1000.
    silver["amount"] = 1000 * (said % 5 + 1);
    const char* ids[] = {"5001", "5003", "5005", "5010", "5011"};
    // The template id advances once every four lines: said=1 takes "5001", said=5 takes "5003",
    // wrapping after five.
    const std::string id = ids[size_t(said / kAnnounceEvery) % std::size(ids)];
    content["player"] = name(size_t(said));
    for (size_t i = 0; i < 3; ++i) content["players"].append(name(size_t(said) + i));
    content["army"] = std::string(known::kSiegeEnemies[size_t(said) % std::size(known::kSiegeEnemies)].id);
    content["rewards"].append(silver);
    content["rewards"].append(silver);
    content["country"]["name"] = "SHU";
    for (int i = 0; i < 3; ++i) content["numbers"].append(said + i);
    content["item"] = std::string(known::kSmallHornItem);
    Json::Value push(Json::objectValue);
    push["channel"] = kSystemChannel;
    push["id"] = id;
    push["content"] = content;
    push["time"] = Json::Int64(nowMs);
    return push;
}

void PushTo(SimWorld& world, SimReplier& replier, const std::vector<SimAccount>& to,
            const Json::Value& messages) {
    // One payload is built once and sent to every recipient as the push "15_-1".
    const WireMessage push{0, 0.0, kMessagePush, kModule, JsonCompact(messages)};
    for (const SimAccount& account : to) {
        // Accounts whose connection comes back as 0 get nothing.
        if (const uint32_t connection = world.accounts().ConnectionOf(account.AccountText()))
            replier.SendTo(connection, push);
    }
}

std::vector<SimAccount> OnlineOn(SimWorld& world, const std::string& server) {
    std::vector<SimAccount> online;
    for (const SimAccount& account : world.accounts().OnServer(server)) {
        // Only accounts that have a role and are online count, for chatter as for sent messages.
        if (account.hasRole && world.accounts().IsOnline(account.AccountText()))
            online.push_back(account);
    }
    return online;
}

void CatchUp(SimWorld& world, std::map<std::string, Chatter>& chatter, const SimRequest& request,
             SimReplier& replier) {
    std::optional<SimAccount> self;
    world.accounts().WithAccount(request.connection, [&](SimAccount& a) { self = a; });
    if (!self) return;
    const int64_t now = world.clock().NowMs();
    Chatter& c = chatter[self->server];
    // The first request on a server only starts its clock, so the first line comes 30 s later.
    if (c.nextMs == 0) c.nextMs = now + kChatterEveryMs;
    if (now < c.nextMs) return;
    // Slots ended by now: 75 s past nextMs gives 75000/30000 + 1 = 3 lines due.
    const int64_t due = (now - c.nextMs) / kChatterEveryMs + 1;
    // Beyond three due lines, the oldest are skipped but still counted: due=5 advances said by 2
    // and says the last three, so the cycle stays where it would have been.
    c.said += int(due > kMostLinesAtOnce ? due - kMostLinesAtOnce : 0);
    Json::Value messages(Json::arrayValue);
    const std::vector<SimAccount> online = OnlineOn(world, self->server);
    for (int64_t i = std::max<int64_t>(0, due - kMostLinesAtOnce); i < due; ++i, ++c.said) {
        // The second of every four lines (said 1, 5, 9 …) is an announcement rather than a
        // player's line.
        if (c.said % kAnnounceEvery == 1) {
            messages.append(Announcement(online, c.said, now));
        } else {
            messages.append(Message(kWorldChannel,
                                     kOtherPlayers[size_t(c.said) % std::size(kOtherPlayers)],
                                     kLines[size_t(c.said) % std::size(kLines)], now));
        }
    }
    // Moves the clock past every slot counted, so the next slot ends after now and no line is said
    // twice.
    c.nextMs += due * kChatterEveryMs;
    PushTo(world, replier, online, messages);
}

void Send(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    const Json::Value body = ParseJson(request.body);
    // A body that is not an object, or lacks "channel", reads as a null member here; only channel
    // 2 is charged a horn and only 2 and 3 reach others.
    const int32_t channel = AsInt(MemberOf(body, "channel"));
    const Json::Value& text = MemberOf(body, "content");
    std::optional<SimAccount> sender;
    ChangePlayer(world, request, replier, [&](SimAccount& self, PlayerChange& out) {
        // The 300 limit counts the string's bytes, not characters, so multi-byte text reaches it
        // sooner.
        if (!text.isString() || text.asString().empty() || text.asString().size() > kLongestText)
            return Refuse(out, kEmptyText);
        Json::Value content(Json::objectValue);
        content["results"] = Json::Value(Json::arrayValue);
        if (channel == kWorldChannel) {
            // The horn is taken before the reply is built; a null result means the bag had none,
            // and the refusal leaves the player unchanged.
            Json::Value horn =
                LoseItem(self.player, std::string(known::kSmallHornItem), 1);
            if (horn.isNull()) return Refuse(out, kNoHorn);
            content["results"].append(horn);
        }
        Answer(out, content);
        // sender stays empty on any refusal, so only an answered request is pushed; the copy is
        // taken after the horn was spent.
        sender = self;
    });
    if (!sender) return;
    std::vector<SimAccount> to;
    if (channel == kWorldChannel || channel == kCorpsChannel) {
        for (const SimAccount& account : OnlineOn(world, sender->server)) {
            // Corps messages need a nonzero corps id on the sender and go to online players of
            // that same corps, the sender among them when online.
            if (channel == kWorldChannel ||
                (sender->player.corpsId != 0 && account.player.corpsId == sender->player.corpsId))
                to.push_back(account);
        }
    } else {
        // Team room and every other channel come back only to the sender.
        to.push_back(*sender);
    }
    Json::Value messages(Json::arrayValue);
    messages.append(
        Message(channel, sender->player.name, text.asString(), world.clock().NowMs()));
    PushTo(world, replier, to, messages);
}

}  // namespace

void RegisterChatModule(SimWorld& world) {
    // Chatter clocks are kept per server in one map shared by the tick handler and living as long
    // as that handler.
    auto chatter = std::make_shared<std::map<std::string, Chatter>>();
    world.modules().AddWorldTick([&world, chatter](const SimRequest& request, SimReplier& replier) {
        CatchUp(world, *chatter, request, replier);
    });
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        // Actions other than sending get no reply at all.
        if (request.action == kSend) Send(world, request, replier);
    });
}

}  // namespace wz3::sim
