/*
 * Each function here changes one part of a SimPlayer and returns the reward or cost entry that
 * reports it. Every entry is built by Entry, which carries the type, the code and the absolute
 * amount, and "contents" then holds the new total or the item, treasure or hero change.
 * Currencies, action points and souls are clamped at zero. Item gains merge into an existing stack
 * of the same base id or open a new stack with an id from SimPlayer::NewId while the bag has room.
 * Item costs shrink a stack and erase it once it is empty.
 */
#include "world/PlayerGains.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace wz3::sim {

namespace {

// The amount is stored as an absolute value, so a delta of -300 and one of +300 both give
// "amount":300; the direction shows only in how "contents" moved.
Json::Value Entry(const char* type, int64_t code, int64_t amount) {
    Json::Value entry(Json::objectValue);
    entry["type"] = type;
    entry["code"] = Json::Int64(code);
    entry["amount"] = Json::Int64(std::llabs(amount));
    return entry;
}

// A balance changed by `delta`, never below 0; the entry carries the new total.
Json::Value ChangeCurrency(int64_t& balance, int32_t code, int64_t delta) {
    // Clamping can leave the entry's amount larger than what actually moved: a balance of 100 with
    // delta -250 ends at 0, yet the entry says amount 250, contents 0.
    balance = std::max<int64_t>(0, balance + delta);
    Json::Value entry = Entry("CURRENCY", code, delta);
    entry["contents"] = Json::Int64(balance);
    return entry;
}

}  // namespace

// Silver is kept in wallet.copper and reported under code 0.
Json::Value ChangeSilver(SimPlayer& player, int64_t delta) {
    return ChangeCurrency(player.wallet.copper, 0, delta);
}

Json::Value ChangeGold(SimPlayer& player, int64_t delta) {
    return ChangeCurrency(player.wallet.gold, 1, delta);
}

Json::Value ChangeCoupons(SimPlayer& player, int64_t delta) {
    return ChangeCurrency(player.wallet.gift, 2, delta);
}

Json::Value ChangeJade(SimPlayer& player, int64_t delta) {
    return ChangeCurrency(player.wallet.jade, 4, delta);
}

Json::Value ChangeHonour(SimPlayer& player, int64_t delta) {
    return ChangeCurrency(player.wallet.honour, 6, delta);
}

// Stamina and vigour are 32-bit counters, clamped at zero like the currencies.
Json::Value ChangeStamina(SimPlayer& player, int32_t delta) {
    player.stamina = std::max(0, player.stamina + delta);
    Json::Value entry = Entry("ACTION_POINT", 0, delta);
    entry["contents"] = player.stamina;
    return entry;
}

Json::Value ChangeVigour(SimPlayer& player, int32_t delta) {
    player.vigour = std::max(0, player.vigour + delta);
    Json::Value entry = Entry("ACTION_POINT", 3, delta);
    entry["contents"] = player.vigour;
    return entry;
}

// Levels up while the exp reaches the current level's need and the next level still has a positive
// need. For example, at level 5 with a need of 1000, exp 900 plus 300 gives 1200, so the player
// moves to level 6 with exp 200. At the last level with a positive need, exp keeps piling up.
Json::Value GainExp(SimPlayer& player, const GameRules& rules, int64_t amount) {
    player.exp += amount;
    for (;;) {
        const int64_t need = rules.LevelExp(player.level);
        if (need <= 0 || player.exp < need || rules.LevelExp(player.level + 1) <= 0) break;
        player.exp -= need;
        ++player.level;
        // The main general's level is kept equal to the player's, but only when it is the front
        // hero; MakeNewcomer puts it there.
        if (SimHero* main = player.heroes.empty() ? nullptr : &player.heroes.front();
            main && main->main)
            main->level = player.level;
    }
    Json::Value entry = Entry("EXP", 0, amount);
    entry["contents"]["level"] = player.level;
    entry["contents"]["exp"] = Json::Int64(player.exp);
    return entry;
}

Json::Value GainItem(SimPlayer& player, const GameRules& rules, const std::string& itemId,
                     int32_t amount) {
    // A non-numeric id gives base id 0 through atoi.
    const int32_t baseId = std::atoi(itemId.c_str());
    Json::Value change(Json::objectValue);
    auto stack = std::find_if(player.items.begin(), player.items.end(),
                              [&](const SimItem& item) { return item.baseId == baseId; });
    // Stacks have no upper size; the whole amount joins the first matching stack.
    if (stack != player.items.end()) {
        stack->amount += amount;
        change["type"]["name"] = "UPDATE";
        change["id"] = Json::Int64(stack->id);
        change["amount"] = stack->amount;
    } else if (player.items.size() >= size_t(std::max(0, player.packLimit))) {
        Json::Value entry = Entry("ITEM", baseId, amount);
        entry["contents"] = Json::Value(Json::arrayValue);
        return entry;
    } else {
        SimItem item{player.NewId(), baseId, amount, rules.ItemType(itemId)};
        player.items.push_back(item);
        change["type"]["name"] = "ADD";
        change["id"] = Json::Int64(item.id);
        change["amount"] = item.amount;
        change["itemType"] = item.type;
        change["content"] = Json::Value();
        change["createTime"] = Json::Value(Json::objectValue);
    }
    // Set on both the "UPDATE" and the "ADD" change.
    change["baseId"] = baseId;
    Json::Value entry = Entry("ITEM", baseId, amount);
    entry["contents"].append(change);
    return entry;
}

// An out-of-range `stack` makes at() throw std::out_of_range. The clamp keeps the cost between 0
// and what the stack holds: a stack of 5 asked for 8 spends 5, reports "REMOVE" and is erased.
// Later indexes then shift down by one.
Json::Value SpendItem(SimPlayer& player, size_t stack, int32_t amount) {
    SimItem& item = player.items.at(stack);
    const int32_t spent = std::clamp(amount, 0, item.amount);
    Json::Value change(Json::objectValue);
    change["id"] = Json::Int64(item.id);
    change["baseId"] = item.baseId;
    Json::Value entry = Entry("ITEM", item.baseId, spent);
    item.amount -= spent;
    change["amount"] = item.amount;
    change["type"]["name"] = item.amount > 0 ? "UPDATE" : "REMOVE";
    if (item.amount <= 0) player.items.erase(player.items.begin() + std::ptrdiff_t(stack));
    entry["contents"].append(change);
    return entry;
}

Json::Value ChangeSouls(SimPlayer& player, int32_t code, int64_t delta) {
    int64_t* const kinds[] = {&player.souls.blue, &player.souls.purple, &player.souls.gold,
                              &player.souls.orange};
    Json::Value entry = Entry("SOUL", code, delta);
    // Codes outside 0..3 leave the souls untouched and return an entry without "contents".
    if (code < 0 || size_t(code) >= std::size(kinds)) return entry;
    int64_t& souls = *kinds[code];
    souls = std::max<int64_t>(0, souls + delta);
    entry["contents"] = Json::Int64(souls);
    return entry;
}

Json::Value GainTreasure(SimPlayer& player, int32_t baseId) {
    const SimTreasure treasure{player.NewId(), baseId, 0, 1};
    player.treasures.push_back(treasure);
    Json::Value change(Json::objectValue);
    change["treasure"] = TreasureContent(treasure);
    Json::Value entry = Entry("TREASURE", baseId, 1);
    entry["contents"].append(change);
    return entry;
}

// Sums every stack with the base id, not only the first one.
int32_t ItemCount(const SimPlayer& player, const std::string& itemId) {
    const int32_t baseId = std::atoi(itemId.c_str());
    int32_t count = 0;
    for (const SimItem& item : player.items)
        if (item.baseId == baseId) count += item.amount;
    return count;
}

Json::Value LoseItem(SimPlayer& player, const std::string& itemId, int32_t amount) {
    const int32_t baseId = std::atoi(itemId.c_str());
    auto stack = std::find_if(player.items.begin(), player.items.end(),
                              [&](const SimItem& item) { return item.baseId == baseId; });
    // Looks only at the first matching stack. When that stack is missing or holds fewer than
    // `amount`, the player is left unchanged and a null Json::Value is returned.
    if (stack == player.items.end() || stack->amount < amount) return Json::Value();
    return SpendItem(player, size_t(stack - player.items.begin()), amount);
}

Json::Value ChangeDonate(SimPlayer& player, int64_t delta) {
    player.wallet.donate = std::max<int64_t>(0, player.wallet.donate + delta);
    Json::Value entry = Entry("CURRENCY", 5, delta);
    entry["contents"] = Json::Int64(player.wallet.donate);
    return entry;
}

// The hero takes the player's level but no point, so it counts neither in the lineup nor in
// FightPower.
Json::Value GainHero(SimPlayer& player, int32_t baseId) {
    SimHero hero = StarterHero(baseId);
    hero.id = player.NewId();
    hero.level = player.level;
    player.heroes.push_back(hero);
    Json::Value entry = Entry("HERO", baseId, 1);
    entry["contents"] = HeroContent(hero);
    return entry;
}

}  // namespace wz3::sim
