// Module 10: login and player data.
//   "10_4" {"account":"user.server"}      -> "true" when the account has a character, else "false"
//   "10_2" login body                      -> "0" for the account's current key, else "-1";
//                                             the connection that held the account gets "10_-1"
//   "10_7" login body                      -> the player data of the account logged in here
//   "10_8" {"name":"..."}                  -> "0" when set, "-3" when taken or unusable
// A connection that has not logged in gets no player data and cannot name a
// character: a real server ignores such requests.

#include <json/value.h>

#include "protocol/Json.h"
#include "world/GatesDay.h"
#include "world/SimWorld.h"
#include "world/RewardDay.h"
#include "world/Stamina.h"
#include "world/TaskProgress.h"
#include "world/modules/Modules.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 10;
constexpr int32_t kLogin = 2;
constexpr int32_t kRoleCheck = 4;
constexpr int32_t kPlayerData = 7;
constexpr int32_t kSetName = 8;
constexpr int32_t kLoggedInElsewhere = -1;

std::string Member(const Json::Value& body, const char* name) {
    if (!body.isObject()) return {};
    const Json::Value& v = body[name];
    return v.isString() ? v.asString() : std::string();
}

void Login(SimWorld& world, const SimRequest& request, SimReplier& replier) {
    AccountBook& accounts = world.accounts();
    const Json::Value body = ParseJson(request.body);
    const LoginResult result =
        accounts.Login(request.connection, Member(body, "account"), Member(body, "key"));
    if (result.outcome != LoginOutcome::Accepted) {
        replier.Reply("-1", -1);
        return;
    }
    if (result.replaced != 0) {
        replier.SendTo(result.replaced, WireMessage{0, 0.0, kLoggedInElsewhere, kModule, "{}"});
    }
    const int64_t now = world.clock().NowMs();
    accounts.WithAccount(request.connection,
                         [&](SimAccount& account) { RestartStaminaPeriod(account.player, now); });
    replier.Reply("0");
}

}  // namespace

void RegisterLoginModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        AccountBook& accounts = world.accounts();
        switch (request.action) {
            case kRoleCheck: {
                const std::string account = Member(ParseJson(request.body), "account");
                replier.Reply(accounts.HasRole(account) ? "true" : "false");
                break;
            }
            case kLogin:
                Login(world, request, replier);
                break;
            case kPlayerData: {
                Json::Value reply;
                const int64_t now = world.clock().NowMs();
                const int64_t day = LocalDay(world.clock());
                if (accounts.WithAccount(request.connection, [&](SimAccount& account) {
                        RegainStamina(account.player, now);
                        BeginRewardDay(account.player, day);
                        BeginGatesDay(account.player, day);
                        // A character's first look at its data finds the first tasks offered.
                        if (!account.player.tasksStarted) {
                            account.player.tasksStarted = true;
                            OfferFirstTasks(account.player, world.rules());
                        }
                        reply = PlayerDataReply(account.player);
                    })) {
                    replier.Reply(JsonCompact(reply));
                }
                break;
            }
            case kSetName: {
                const NameOutcome outcome =
                    accounts.SetName(request.connection, Member(ParseJson(request.body), "name"));
                if (outcome == NameOutcome::NotLoggedIn) break;
                if (outcome == NameOutcome::Set) {
                    replier.Reply("0");
                } else {
                    replier.Reply("-3", -3);
                }
                break;
            }
            default:
                break;
        }
    });
}

}  // namespace wz3::sim
