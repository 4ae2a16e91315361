/*
 * Runs one server's bride raid driven only by incoming calls. Every public method takes the lock
 * and first calls AdvanceLocked. AdvanceLocked starts a fresh record on a new local date and
 * starts the sitting whose hall has opened. It then replays the simulated raiders' blows in 10 s
 * steps up to now and, at the end, marks the sitting ended with a push to the hall. HitLocked
 * lowers the kings' hit points for both player and simulated blows, so both share the fall push
 * and the falls record. Raider state is keyed by account and lasts one sitting; hall_ holds the
 * connections that get broadcasts.
 */
#include "world/BrideRaid.h"

#include <algorithm>
#include <ctime>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 48;
constexpr int32_t kOverPush = -2;
constexpr int32_t kKingsPush = -3;
constexpr int32_t kRankingPush = -4;
constexpr int32_t kFallPush = -5;
// At most this many raiders appear in the ranking push.
constexpr size_t kRankingSize = 10;
// This is the floor on a player's blow: a fightPower below 500, zero included, still deals 500.
constexpr int64_t kLeastDamage = 500;

WireMessage Push(int32_t action, const Json::Value& body) {
    return WireMessage{0, 0.0, action, kModule, JsonCompact(body)};
}

// Maps a country name to its index in kCountries and kings_, or -1 for any other name. Attack and
// Lottery refuse a -1.
int CountryIndex(const std::string& country) {
    for (int i = 0; i < 3; ++i)
        if (country == BrideRaid::kCountries[i]) return i;
    return -1;
}

}  // namespace

int64_t BrideRaid::StartMsLocked(int sitting) const {
    return dayStartMs_ + int64_t(kSittings[sitting]) * 1000;
}

// A sitting's hall counts as open from 60 s before its start until it ends. For the first sitting
// that is 13:59:00 up to, but not including, 14:30:00.
int BrideRaid::SittingAtLocked(int64_t nowMs) const {
    for (int s = 0; s < int(std::size(kSittings)); ++s) {
        const int64_t start = StartMsLocked(s);
        if (nowMs >= start - kHallOpensEarlySeconds * 1000 &&
            nowMs < start + kSittingSeconds * 1000)
            return s;
    }
    return -1;
}

void BrideRaid::StartSittingLocked(int sitting) {
    sitting_ = sitting;
    ended_ = false;
    // Simulated blows are replayed from the sitting's start, not from the hall's opening, so the
    // first one lands at the start time.
    simulatedUntilMs_ = StartMsLocked(sitting);
    // hpPercent 50 gives 1000000 hit points. The floor of 1 makes every king start standing even
    // with a zero or negative percent.
    const int64_t hp = std::max<int64_t>(1, kKingHp * force_.hpPercent / 100);
    for (King& king : kings_) king = King{hp, hp, 0};
    // Hall membership and all raider state are cleared each sitting, including cooldowns, lottery
    // and double purchase.
    hall_.clear();
    raiders_.clear();
}

// Each connection in the hall gets its own copy of the message.
void BrideRaid::PushAllLocked(int32_t action, const Json::Value& body, Pushes& pushes) const {
    for (uint32_t connection : hall_) pushes.emplace_back(connection, Push(action, body));
}

void BrideRaid::HitLocked(int country, int64_t damage, int64_t atMs, Pushes& pushes) {
    King& king = kings_[country];
    // A fallen king takes no more damage, so its fall is pushed and recorded once.
    if (king.fellAtMs) return;
    king.hp = std::max<int64_t>(0, king.hp - damage);
    if (king.hp > 0) return;
    king.fellAtMs = atMs;
    Json::Value fall(Json::objectValue);
    fall["name"] = kCountries[country];
    PushAllLocked(kFallPush, fall, pushes);
    Json::Value kill(Json::objectValue);
    kill["country"] = kCountries[country];
    kill["sitting"] = sitting_;
    kill["atMs"] = Json::Int64(atMs);
    record_["falls"].append(kill);
}

void BrideRaid::AdvanceLocked(int64_t nowMs, Pushes& pushes) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        const int64_t secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        day_ = day;
        dayStartMs_ = (nowMs / 1000 - secondsOfDay) * 1000;
        // ended_ is left as it is here; StartSittingLocked clears it when the next hall opens.
        sitting_ = -1;
        record_ = Json::Value(Json::objectValue);
        for (const char* list : {"attacks", "lotteries", "doubles", "falls"})
            record_[list] = Json::Value(Json::arrayValue);
    }
    const int sitting = SittingAtLocked(nowMs);
    // sitting_ keeps its value after the sitting ends, so each sitting starts only once.
    if (sitting >= 0 && sitting != sitting_) StartSittingLocked(sitting);
    if (sitting_ < 0 || ended_) return;
    const int64_t end = StartMsLocked(sitting_) + kSittingSeconds * 1000;
    // Every 10 s the simulated raiders of each country strike their king,
    // the first country a little harder than the last.
    const int64_t until = std::min(nowMs, end - 1);
    // Each step hits all three kings at simulatedUntilMs_, so a long gap between requests replays
    // every missed blow in order. The cap at end - 1 keeps blows out of the end instant. With the
    // defaults, the first country's king takes 5 * 2000 * 10 / 10 = 10000, the others 9000 and
    // 8000.
    for (; simulatedUntilMs_ <= until; simulatedUntilMs_ += kRaidersPeriodMs) {
        for (int c = 0; c < 3; ++c)
            HitLocked(c, force_.raiders * force_.damage * (10 - c) / 10, simulatedUntilMs_,
                      pushes);
    }
    // The over push goes out once, because ended_ then stops the advancing until the next sitting
    // starts.
    if (nowMs >= end) {
        ended_ = true;
        PushAllLocked(kOverPush, Json::Value(Json::objectValue), pushes);
    }
}

Json::Value BrideRaid::KingStatesLocked() const {
    Json::Value body(Json::objectValue);
    body["content"] = Json::Value(Json::arrayValue);
    for (int c = 0; c < 3; ++c) {
        Json::Value king(Json::objectValue);
        king["name"] = kCountries[c];
        king["currentHp"] = Json::Int64(kings_[c].hp);
        king["maxHp"] = Json::Int64(kings_[c].hpMax);
        body["content"].append(king);
    }
    return body;
}

// Only raiders who struck are ranked. stable_sort keeps account order among equal damage, and the
// list is cut to the top 10.
Json::Value BrideRaid::RankingLocked() const {
    std::vector<const Raider*> sorted;
    for (const auto& [account, raider] : raiders_)
        if (raider.struck) sorted.push_back(&raider);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Raider* a, const Raider* b) { return a->damage > b->damage; });
    Json::Value body(Json::objectValue);
    body["content"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < sorted.size() && i < kRankingSize; ++i) {
        Json::Value row(Json::objectValue);
        row["name"] = sorted[i]->name;
        row["damages"] = Json::Int64(sorted[i]->damage);
        body["content"].append(row);
    }
    return body;
}

RaidAnswer BrideRaid::CatchUp(int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RaidAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    return answer;
}

RaidAnswer BrideRaid::Enter(uint32_t connection, const RaidPlayer& player, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RaidAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    if (sitting_ < 0 || ended_ || SittingAtLocked(nowMs) != sitting_) {
        answer.code = kClosed;
        return answer;
    }
    hall_.insert(connection);
    Raider& raider = raiders_[player.account];
    raider.name = player.name;
    // Tells the client when its next blow is allowed: the sitting's start if it has not begun, or
    // the end of a cooldown from an earlier blow.
    const int64_t opens = std::max(StartMsLocked(sitting_), raider.nextBlowMs);
    answer.content["coolTime"]["time"] = Json::Int64(opens);
    answer.pushes.emplace_back(connection, Push(kKingsPush, KingStatesLocked()));
    return answer;
}

RaidAnswer BrideRaid::Attack(uint32_t connection, const RaidPlayer& player, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RaidAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    const int country = CountryIndex(player.country);
    // Only a connection that entered may strike; a country name outside kCountries gets the same
    // code.
    if (sitting_ < 0 || ended_ || country < 0 || !hall_.count(connection)) {
        answer.code = kClosed;
        return answer;
    }
    Raider& raider = raiders_[player.account];
    // A blow during the hall's early minute is answered as cooling, the same as a running
    // cooldown.
    if (nowMs < StartMsLocked(sitting_) || nowMs < raider.nextBlowMs) {
        answer.code = kCooling;
        return answer;
    }
    if (kings_[country].fellAtMs) {
        answer.code = kKingFallen;
        return answer;
    }
    // A fightPower of 1500 deals 1500 damage. It stays below kWinPower 2000, so it pays 100
    // silver.
    const int64_t damage = std::max(kLeastDamage, player.fightPower);
    const bool won = player.fightPower >= kWinPower;
    raider.name = player.name;
    raider.damage += damage;
    raider.struck = true;
    raider.nextBlowMs = nowMs + kCooldownMs;
    // A blow that fells the king also pushes the fall to the whole hall, this connection included.
    HitLocked(country, damage, nowMs, answer.pushes);
    answer.silver = won ? kWinSilver : kLossSilver;
    answer.content["win"] = won;
    answer.content["damage"] = Json::Int64(damage);
    answer.content["coolTime"]["time"] = Json::Int64(raider.nextBlowMs);
    answer.pushes.emplace_back(connection, Push(kKingsPush, KingStatesLocked()));
    answer.pushes.emplace_back(connection, Push(kRankingPush, RankingLocked()));
    Json::Value blow(Json::objectValue);
    blow["account"] = player.account;
    blow["country"] = player.country;
    blow["damage"] = Json::Int64(damage);
    blow["won"] = won;
    blow["silver"] = Json::Int64(answer.silver);
    blow["sitting"] = sitting_;
    record_["attacks"].append(blow);
    return answer;
}

RaidAnswer BrideRaid::Lottery(const RaidPlayer& player, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RaidAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    const int country = CountryIndex(player.country);
    auto found = raiders_.find(player.account);
    // The lottery needs a blow by this account in the current sitting; an unknown country gets the
    // same code.
    if (sitting_ < 0 || country < 0 || found == raiders_.end() || !found->second.struck) {
        answer.code = kNeverStruck;
        return answer;
    }
    Raider& raider = found->second;
    // The lottery opens once the player's own king has fell or the sitting has ended, even while
    // other kings stand.
    if (!ended_ && !kings_[country].fellAtMs) {
        answer.code = kNotOver;
        return answer;
    }
    if (raider.lottery) {
        answer.code = kLotteryTaken;
        return answer;
    }
    raider.lottery = true;
    // The lottery pays 2000 silver, or 4000 after BuyDouble in the same sitting.
    answer.silver = kLotterySilver * (raider.doubled ? 2 : 1);
    Json::Value draw(Json::objectValue);
    draw["account"] = player.account;
    draw["sitting"] = sitting_;
    draw["silver"] = Json::Int64(answer.silver);
    record_["lotteries"].append(draw);
    return answer;
}

RaidAnswer BrideRaid::BuyDouble(const RaidPlayer& player, int64_t gold, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    RaidAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    if (sitting_ < 0 || ended_ || SittingAtLocked(nowMs) != sitting_) {
        answer.code = kClosed;
        return answer;
    }
    Raider& raider = raiders_[player.account];
    if (raider.doubled) {
        answer.code = kDoubleTaken;
        return answer;
    }
    // gold is the balance the caller passes in. The 20 to take is only reported in answer.gold,
    // not deducted here.
    if (gold < kDoubleGold) {
        answer.code = kNoGold;
        return answer;
    }
    raider.name = player.name;
    raider.doubled = true;
    answer.gold = kDoubleGold;
    Json::Value bought(Json::objectValue);
    bought["account"] = player.account;
    bought["sitting"] = sitting_;
    bought["gold"] = Json::Int64(kDoubleGold);
    record_["doubles"].append(bought);
    return answer;
}

}  // namespace wz3::sim
