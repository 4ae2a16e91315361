/*
 * Simulates the evening demon invasion: a timed daily window in which players and made-up
 * summoners call demons, hit them and earn merit, silver and boxes. Every public call takes the
 * mutex and first runs AdvanceLocked, which resets everything on a new local day and replays the
 * simulated summoners second by second up to now. Calls that need the window open go through
 * EnterLocked, which also registers the connection for death pushes. Answers carry a code
 * (negative on refusal), the silver, energy and token the caller should apply, the content and the
 * pushes to send. record_ keeps a per-day log of attacks, summons and claimed boxes.
 */
#include "world/Invasion.h"

#include <algorithm>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// The other summoners of the server the world makes up.
constexpr const char* kSimulatedSummoners[] = {"司马徽", "左元放", "于吉", "华子鱼", "管公明"};
constexpr int32_t kSimulatedLevel = 60;
constexpr int64_t kSummonersApartMs = 60000;
constexpr int64_t kResummonAfterMs = 5 * 60000;
constexpr int32_t kFullPowerFactor = 3;
constexpr int32_t kFullPowerEnergy = 2;
constexpr int64_t kLeastDamage = 1000;
constexpr int32_t kPageSize = 10;
constexpr int64_t kDemonBoxSilver = 1000;
constexpr int64_t kPassBoxSilver = 100;

// Score needed for each pass box, box 1 first; PassBoxScore maps a 1-based box number onto this
// table.
constexpr int64_t kPassBoxScores[Invasion::kPassBoxes] = {
    100,    500,    1000,   2000,    3500,    5000,    7500,    10000,   15000,  20000,
    25000,  35000,  45000,  60000,   80000,   100000,  150000,  250000,  300000, 400000,
    500000, 650000, 800000, 1000000, 1200000, 1600000, 2000000, 2500000, 3000000};

WireMessage Push(int32_t action, const Json::Value& body) {
    // Pushes carry code 0 and seq 0, with the given action under module 68.
    return WireMessage{0, 0.0, action, 68, JsonCompact(body)};
}

}  // namespace

int64_t Invasion::PassBoxScore(int box) {
    // Box 0 or any box past kPassBoxes gives -1, which ClaimPassBox takes as "no such box".
    return box >= 1 && box <= kPassBoxes ? kPassBoxScores[box - 1] : -1;
}

bool Invasion::OpenLocked(int64_t nowMs) const {
    // Half-open window: the closing second itself is already closed.
    return nowMs >= dayStartMs_ + int64_t(kOpensAt) * 1000 &&
           nowMs < dayStartMs_ + int64_t(kClosesAt) * 1000;
}

void Invasion::AdvanceLocked(int64_t nowMs, Pushes& pushes) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    // Year times 1000 plus day of the year, so each local calendar day gets its own key.
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        // A new day: nothing of the last evening stays.
        const int64_t secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        day_ = day;
        // Local midnight in milliseconds: the seconds since midnight are taken from the current
        // whole second.
        dayStartMs_ = (nowMs / 1000 - secondsOfDay) * 1000;
        // The replay of simulated summoners restarts at the opening time of the new day.
        simulatedUntilMs_ = dayStartMs_ + int64_t(kOpensAt) * 1000;
        demons_.clear();
        watching_.clear();
        merits_.clear();
        record_ = Json::Value(Json::objectValue);
        for (const char* list : {"attacks", "summons", "boxes", "passBoxes"})
            record_[list] = Json::Value(Json::arrayValue);
    }
    // At most as many summoners act as there are names, and a negative count means none.
    const int summoners = std::clamp(force_.summoners, 0, int(std::size(kSimulatedSummoners)));
    const int64_t opens = dayStartMs_ + int64_t(kOpensAt) * 1000;
    // Replay stops one millisecond before closing, so no simulated hit lands once the window has
    // shut, however late the call comes.
    const int64_t until = std::min(nowMs, dayStartMs_ + int64_t(kClosesAt) * 1000 - 1);
    // Second by second: the simulated summoners call their demons (again
    // once theirs has been down a while) and each hits the weakest demon
    // every 20 s, one after another.
    for (; simulatedUntilMs_ <= until; simulatedUntilMs_ += 1000) {
        // Time steps from opening in whole seconds, so a gap between calls is caught up all at
        // once, with every hit it held.
        const int64_t t = simulatedUntilMs_;
        for (int s = 0; s < summoners; ++s) {
            const std::string name = kSimulatedSummoners[s];
            // Summoner s starts s minutes after opening: the third summoner (s = 2) first acts 120
            // s in.
            const int64_t since = t - opens - s * kSummonersApartMs;
            if (since < 0) continue;
            // The summoner's most recently called demon decides: a new one comes when none exists
            // or that one has been dead for five minutes.
            const auto own = std::find_if(demons_.rbegin(), demons_.rend(),
                                          [&](const Demon& d) { return d.summoner == name; });
            if (own == demons_.rend() ||
                (own->diedAtMs > 0 && t - own->diedAtMs >= kResummonAfterMs)) {
                SummonLocked(name, "", kSimulatedLevel, t);
                merits_[name].name = name;
                merits_[name].level = kSimulatedLevel;
                merits_[name].country = "魏";
            }
            // since is whole seconds, so this fires once every kSimulatedPeriodMs from the
            // summoner's start; a zero or negative forced damage turns the hits off but not the
            // summons.
            if (since % kSimulatedPeriodMs != 0 || force_.damage <= 0) continue;
            Demon* weakest = nullptr;
            for (Demon& demon : demons_) {
                // Strict comparison: among equally weak living demons the earliest in the list is
                // hit.
                if (demon.diedAtMs == 0 && (!weakest || demon.hp < weakest->hp)) weakest = &demon;
            }
            if (!weakest) continue;
            merits_[name].score += force_.damage / 100;
            HitLocked(*weakest, force_.damage, name, t, pushes);
        }
    }
}

Invasion::Demon& Invasion::SummonLocked(const std::string& summoner, const std::string& account,
                                        int32_t level, int64_t atMs) {
    Demon demon;
    demon.id = nextDemonId_++;
    demon.summoner = summoner;
    demon.account = account;
    demon.level = level;
    demon.hpMax = std::max<int64_t>(
        1, kDemonHp * std::max(level, 30) / 30 * std::max(1, force_.hpPercent) / 100);
    demon.hp = demon.hpMax;
    // The id makes the key unique; the time suffix only varies its look.
    demon.key = "devil-" + std::to_string(demon.id) + "-" + std::to_string(atMs % 100000);
    demons_.push_back(std::move(demon));
    return demons_.back();
}

bool Invasion::HitLocked(Demon& demon, int64_t damage, const std::string& by, int64_t atMs,
                         Pushes& pushes) {
    // Every hitter is recorded, felling or not: this is what entitles them to the demon's box
    // later.
    demon.hitBy.insert(by);
    demon.hp = std::max<int64_t>(0, demon.hp - damage);
    // Returns true only for the hit that brings hp to 0; only then is the death time set and
    // pushed.
    if (demon.hp > 0) return false;
    demon.diedAtMs = atMs;
    Json::Value died(Json::objectValue);
    died["id"] = Json::Int64(demon.id);
    died["name"] = demon.summoner;
    died["currentHp"] = 0;
    died["key"] = demon.key;
    // Every connection that has entered today hears of the death with action -1.
    for (uint32_t connection : watching_) pushes.emplace_back(connection, Push(-1, died));
    return true;
}

Invasion::Merit& Invasion::MeritLocked(const InvasionPlayer& player) {
    // Keyed by account, so simulated summoners, which have no account, are keyed by their name
    // instead; name, level, country and corps are refreshed on every call.
    Merit& merit = merits_[player.account];
    merit.name = player.name;
    merit.level = player.level;
    merit.country = player.country;
    merit.corpsName = player.corpsName;
    return merit;
}

Json::Value Invasion::DemonListLocked(int64_t nowMs) const {
    Json::Value list(Json::arrayValue);
    for (const Demon& demon : demons_) {
        // A fallen demon stays listed for kDeadShownMs after it died, then vanishes from the list.
        if (demon.diedAtMs > 0 && nowMs - demon.diedAtMs > kDeadShownMs) continue;
        Json::Value entry(Json::objectValue);
        entry["id"] = Json::Int64(demon.id);
        entry["name"] = demon.summoner;
        entry["level"] = demon.level;
        entry["currentHp"] = Json::Int64(demon.hp);
        entry["maxHp"] = Json::Int64(demon.hpMax);
        // The key shows once the demon has fallen: it opens the box.
        entry["key"] = demon.diedAtMs > 0 ? demon.key : "";
        list.append(entry);
    }
    return list;
}

bool Invasion::EnterLocked(uint32_t connection, int64_t nowMs, InvasionAnswer& answer) {
    // Advancing comes first so a new day is reset, and pending simulated deaths pushed, even when
    // the answer is "closed".
    AdvanceLocked(nowMs, answer.pushes);
    if (!OpenLocked(nowMs)) {
        answer.code = kClosed;
        return false;
    }
    // Watchers are cleared at the start of each day, so a client must enter again the next evening
    // to get death pushes.
    watching_.insert(connection);
    return true;
}

InvasionAnswer Invasion::List(uint32_t connection, const InvasionPlayer& player, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    if (!EnterLocked(connection, nowMs, answer)) return answer;
    // Entering creates the player's merit row, but Ranking lists only rows with a positive score.
    MeritLocked(player);
    answer.content = DemonListLocked(nowMs);
    return answer;
}

InvasionAnswer Invasion::Attack(uint32_t connection, const InvasionPlayer& player, int64_t demonId,
                                bool full, int32_t energy, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    if (!EnterLocked(connection, nowMs, answer)) return answer;
    const auto demon = std::find_if(demons_.begin(), demons_.end(),
                                    [&](const Demon& d) { return d.id == demonId; });
    // A full-power attack costs 2 energy, a normal one 1; energy is what the player has, checked
    // but not reduced here.
    const int32_t cost = full ? kFullPowerEnergy : 1;
    if (demon == demons_.end()) {
        answer.code = kNoSuchDemon;
    } else if (demon->diedAtMs > 0) {
        answer.code = kAlreadyDead;
    } else if (energy < cost) {
        answer.code = kNoEnergy;
    }
    // Only the first failed check sets the code; refusals are negative.
    if (answer.code < 0) return answer;

    const int64_t damage =
        std::max(kLeastDamage, player.fightPower / 4) * (full ? kFullPowerFactor : 1);
    const int64_t hpMax = demon->hpMax;
    const std::string summoner = demon->summoner;
    const bool fell = HitLocked(*demon, damage, player.account, nowMs, answer.pushes);
    // A hit that fells the demon, or deals at least a tenth of its max HP, counts as won.
    const bool won = fell || damage * 10 >= hpMax;
    Merit& merit = MeritLocked(player);
    // The 6000-damage example adds 60 merit and, below, 600 silver.
    merit.score += damage / 100;
    // The caller deducts this energy and pays this silver.
    answer.energy = cost;
    answer.silver = damage / 10;
    answer.content["result"]["name"] = won ? "ATTACKER" : "DEFENDER";
    answer.content["damage"] = Json::Int64(damage);
    Json::Value costs(Json::arrayValue);
    answer.content["costs"] = costs;
    answer.content["rewards"] = Json::Value(Json::arrayValue);
    Json::Value attack(Json::objectValue);
    attack["account"] = player.account;
    attack["summoner"] = summoner;
    attack["damage"] = Json::Int64(damage);
    attack["full"] = full;
    attack["won"] = won;
    attack["fell"] = fell;
    attack["silver"] = Json::Int64(answer.silver);
    record_["attacks"].append(attack);
    return answer;
}

InvasionAnswer Invasion::Summon(uint32_t connection, const InvasionPlayer& player, bool hasToken,
                                int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    if (!EnterLocked(connection, nowMs, answer)) return answer;
    const bool standing = std::any_of(demons_.begin(), demons_.end(), [&](const Demon& d) {
        // Matched by account: only a living demon of this player blocks, so a player may summon
        // again once theirs has fallen.
        return d.account == player.account && d.diedAtMs == 0;
    });
    // A missing token is reported before a standing demon.
    if (!hasToken) {
        answer.code = kNoToken;
    } else if (standing) {
        answer.code = kOwnDemonStanding;
    }
    if (answer.code < 0) return answer;
    SummonLocked(player.name, player.account, player.level, nowMs);
    MeritLocked(player);
    // Tells the caller to spend the summoning token.
    answer.takeToken = true;
    Json::Value summon(Json::objectValue);
    summon["account"] = player.account;
    summon["id"] = Json::Int64(demons_.back().id);
    record_["summons"].append(summon);
    return answer;
}

InvasionAnswer Invasion::ClaimDemonBox(const InvasionPlayer& player, const std::string& key,
                                       int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    // Does not require the window to be open or register a watcher, but a new day still wipes the
    // fallen demons and so their keys.
    AdvanceLocked(nowMs, answer.pushes);
    const auto demon = std::find_if(demons_.begin(), demons_.end(),
                                    [&](const Demon& d) { return d.diedAtMs > 0 && d.key == key; });
    if (demon == demons_.end()) {
        answer.code = kNoSuchDemon;
    } else if (demon->hitBy.count(player.account) == 0) {
        answer.code = kNotYourBox;
    } else if (!demon->boxTakenBy.insert(player.account).second) {
        answer.code = kBoxTaken;
    }
    if (answer.code < 0) return answer;
    answer.silver = kDemonBoxSilver;
    answer.content = Json::Value(Json::arrayValue);
    Json::Value box(Json::objectValue);
    box["account"] = player.account;
    box["key"] = key;
    box["silver"] = Json::Int64(answer.silver);
    record_["boxes"].append(box);
    return answer;
}

InvasionAnswer Invasion::PassBoxes(const InvasionPlayer& player, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    const Merit& merit = MeritLocked(player);
    answer.content["score"] = Json::Int64(merit.score);
    answer.content["exchangedList"] = Json::Value(Json::arrayValue);
    // Lists the 1-based numbers of boxes already claimed today.
    for (int box : merit.passBoxes) answer.content["exchangedList"].append(box);
    return answer;
}

InvasionAnswer Invasion::ClaimPassBox(const InvasionPlayer& player, int box, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    Merit& merit = MeritLocked(player);
    if (PassBoxScore(box) < 0) {
        // An out-of-range box number reuses the no-such-demon code.
        answer.code = kNoSuchDemon;
    } else if (merit.score < PassBoxScore(box)) {
        answer.code = kScoreTooLow;
    } else if (!merit.passBoxes.insert(box).second) {
        answer.code = kBoxTaken;
    }
    if (answer.code < 0) return answer;
    // Example: box 5 needs 3500 merit and pays 500 silver.
    answer.silver = kPassBoxSilver * box;
    answer.content = Json::Value(Json::arrayValue);
    Json::Value claimed(Json::objectValue);
    claimed["account"] = player.account;
    claimed["box"] = box;
    record_["passBoxes"].append(claimed);
    return answer;
}

InvasionAnswer Invasion::Ranking(const InvasionPlayer& player, int page, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    InvasionAnswer answer;
    AdvanceLocked(nowMs, answer.pushes);
    std::vector<std::pair<std::string, const Merit*>> ranked;
    for (const auto& [key, merit] : merits_)
        if (merit.score > 0) ranked.emplace_back(key, &merit);
    // Stable, so equal scores keep the iteration order of merits_.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second->score > b.second->score;
    });
    Json::Value result(Json::arrayValue);
    int own = 0;
    for (size_t i = 0; i < ranked.size(); ++i) {
        // Own rank is 1-based and stays 0 when the player has no positive score.
        if (ranked[i].first == player.account) own = int(i) + 1;
        // Pages count from 0: page 1 holds ranks 11 to 20.
        if (int(i) / kPageSize != page) continue;
        const Merit& merit = *ranked[i].second;
        Json::Value entry(Json::objectValue);
        entry["rank"] = int(i) + 1;
        entry["name"] = merit.name;
        entry["playerLevel"] = merit.level;
        entry["score"] = Json::Int64(merit.score);
        // The demon level shown is the merit row's own level, the same value as playerLevel.
        entry["devilLevel"] = merit.level;
        entry["country"]["name"] = merit.country;
        entry["corpsName"] = merit.corpsName;
        result.append(entry);
    }
    answer.content["page"]["result"] = result;
    // count is every ranked row, not just those on this page.
    answer.content["count"] = int(ranked.size());
    answer.content["rank"] = own;
    return answer;
}

}  // namespace wz3::sim
