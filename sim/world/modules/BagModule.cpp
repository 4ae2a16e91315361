// Module 12: the bag. Requests of a logged-in player, bodies
// {"amount":n,"itemId":id}:
//   "12_3" -> sell: {"code":0,"content":{"costs":[item entry],"rewards":[silver]}},
//             a twentieth of the item's price apiece; -3 for an item the game
//             does not buy
//   "12_7" -> use: {"code":0,"content":{"costs":[item entry],"rewards":[...]}}:
//             a gift pack ("...礼包") gives silver and gold, "神露" stamina, other
//             goods experience; -4 for materials, gems and equipment
// Both: -1 for an item the bag does not hold, -2 for an amount it does not
// have (or none).

#include <algorithm>

#include "protocol/Json.h"
#include "world/PlayerGains.h"
#include "world/SimWorld.h"
#include "world/modules/Modules.h"
#include "world/modules/PlayerReply.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 12;
constexpr int32_t kSell = 3;
constexpr int32_t kUse = 7;
constexpr int32_t kNoSuchItem = -1;
constexpr int32_t kBadAmount = -2;
constexpr int32_t kNotBought = -3;
constexpr int32_t kNotUsable = -4;
constexpr int64_t kPriceShare = 20;
constexpr int64_t kPackSilver = 5000;
constexpr int64_t kPackGold = 10;
constexpr int32_t kDewStamina = 10;
constexpr int64_t kGoodsExp = 100;

struct Request {
    size_t stack = 0;
    int32_t amount = 0;
};

// The stack and amount a request names; the refusal code when it names none.
int32_t ReadRequest(const SimPlayer& player, const std::string& body, Request& out) {
    const Json::Value v = ParseJson(body);
    const Json::Value& id = v.isObject() ? v["itemId"] : Json::Value::nullSingleton();
    auto stack = std::find_if(player.items.begin(), player.items.end(), [&](const SimItem& item) {
        return id.isNumeric() && double(item.id) == id.asDouble();
    });
    if (stack == player.items.end()) return kNoSuchItem;
    out.stack = size_t(stack - player.items.begin());
    out.amount = AsInt(v["amount"]);
    return out.amount < 1 || out.amount > stack->amount ? kBadAmount : 0;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void Sell(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    Request request;
    if (const int32_t refused = ReadRequest(player, body, request)) return Refuse(out, refused);
    const ItemRule* rule = world.rules().Item(std::to_string(player.items[request.stack].baseId));
    if (rule && !rule->sellable) return Refuse(out, kNotBought);
    const int64_t each = std::max<int64_t>(1, (rule ? rule->price : 0) / kPriceShare);
    Json::Value content(Json::objectValue);
    content["costs"].append(SpendItem(player, request.stack, request.amount));
    content["rewards"].append(ChangeSilver(player, each * request.amount));
    Answer(out, content);
}

void Use(SimWorld& world, SimPlayer& player, const std::string& body, PlayerChange& out) {
    Request request;
    if (const int32_t refused = ReadRequest(player, body, request)) return Refuse(out, refused);
    const SimItem& item = player.items[request.stack];
    const ItemRule* rule = world.rules().Item(std::to_string(item.baseId));
    const std::string name = rule ? rule->name : std::string();
    if (item.type != "ITEM") return Refuse(out, kNotUsable);
    const int32_t amount = request.amount;
    Json::Value content(Json::objectValue);
    content["costs"].append(SpendItem(player, request.stack, amount));
    Json::Value& rewards = content["rewards"];
    if (EndsWith(name, "礼包")) {
        rewards.append(ChangeSilver(player, kPackSilver * amount));
        rewards.append(ChangeGold(player, kPackGold * amount));
    } else if (name == "神露") {
        rewards.append(ChangeStamina(player, kDewStamina * amount));
    } else {
        rewards.append(GainExp(player, world.rules(), kGoodsExp * amount));
    }
    Answer(out, content);
}

}  // namespace

void RegisterBagModule(SimWorld& world) {
    world.modules().Register(kModule, [&world](const SimRequest& request, SimReplier& replier) {
        ChangePlayer(world, request, replier, [&](SimAccount& account, PlayerChange& out) {
            switch (request.action) {
                case kSell:
                    return Sell(world, account.player, request.body, out);
                case kUse:
                    return Use(world, account.player, request.body, out);
                default:
                    return Refuse(out, kNoSuchItem);
            }
        });
    });
}

}  // namespace wz3::sim
