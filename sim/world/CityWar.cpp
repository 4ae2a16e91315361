/*
 * Runs one server's evening corps city war without a timer of its own. Each Ask takes the mutex
 * and lets AdvanceLocked roll the day over and replay the simulated corps' strikes up to the
 * request's time. Ask then sends the action to a Locked helper, which changes the shared state and
 * queues pushes in each Warrior's owed list; Ask hands back only the requester's owed pushes, so a
 * client sees pushes on its next request. Won attacks lower defenders or the wall, and a wall at
 * zero makes the attacker's corps the holder, whose accounts StrikeLocked then aims at. Record
 * gives a snapshot under the same lock.
 */
#include "world/CityWar.h"

#include <algorithm>
#include <utility>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// The holders' simulated players: id, name, level.
struct DefenderRow {
    int64_t id;
    const char* name;
    int32_t level;
};
// Copied into defenders_ at each new day; StrikeLocked also takes the striking attacker's name
// from it by report number, cycling through its four rows.
constexpr DefenderRow kDefenders[] = {
    {9101, "臧霸", 52}, {9102, "孙观", 38}, {9103, "吴敦", 38}, {9104, "尹礼", 61}};
// How long a beaten defender stays off ListLocked's list and out of AttackLocked's reach: 60000
// ms, one minute.
constexpr int64_t kDownMs = 60000;
// Added both to the account's own score and to its corps' score for each won attack and each won
// defence against a strike.
constexpr int32_t kScorePerWin = 10;

// Builds a push with result 0, the double left at 0.0, the given action, module 61 and the body as
// compact JSON, in the same member order the control port's push op uses.
WireMessage Push(int32_t action, const Json::Value& body) {
    return WireMessage{0, 0.0, action, 61, JsonCompact(body)};
}

}  // namespace

// Fight end in ms: the day's kFightAt time plus fightSeconds, held to at least 1 s; with the
// default 1800 s that is 21:40 plus 30 minutes, 22:10 local.
int64_t CityWar::EndLocked() const {
    return AtLocked(kFightAt) + int64_t(std::max(1, force_.fightSeconds)) * 1000;
}

// Queues the same push for every account inside; each one receives it with its own next Ask.
void CityWar::ToAllLocked(int32_t action, const Json::Value& body) {
    for (auto& [account, w] : inside_) w.owed.push_back(Push(action, body));
}

// Brings the war up to nowMs: resets it on a new local day, plays the strikes that have fallen due
// since the last call, and announces the end once.
void CityWar::AdvanceLocked(int64_t nowMs) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    // The key is (tm_year+1900)*1000+tm_yday, distinct for each local day because tm_yday stays
    // below 366, so it changes at local midnight and triggers the reset.
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        // A new evening: the city is the simulated corps' again.
        day_ = day;
        // Local midnight in ms: the seconds since midnight are taken off now, e.g. at 21:45:30
        // that is 78330 s back; AtLocked adds a second-of-day to this.
        dayStartMs_ =
            (nowMs / 1000 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)) * 1000;
        over_ = false;
        holder_ = kHolder;
        wallHp_ = force_.wallHp;
        // Strikes are counted from kFightAt, so before the fight starts the strike loop finds
        // nothing due.
        struckUntilMs_ = AtLocked(kFightAt);
        defenders_.clear();
        for (const DefenderRow& row : kDefenders)
            defenders_.push_back({row.id, row.name, row.level});
        corpsScores_.clear();
        // Emptying inside_ drops every account with its score, cooldown and owed pushes, so each
        // account must enter again (action 1) each evening.
        inside_.clear();
        attacks_ = struck_ = Json::Value(Json::arrayValue);
    }
    // After the end has been announced nothing changes until the next day's reset.
    if (over_) return;
    // The period is held to at least 1 s so each pass of the loop below moves struckUntilMs_
    // forward.
    const int64_t period = std::max<int64_t>(1000, force_.enemyPeriodMs);
    const int64_t until = std::min(nowMs, EndLocked());
    // Strikes are replayed one period at a time up to now or the end, whichever is first, each at
    // its own scheduled time; e.g. with period 15000 and a request 40 s after kFightAt, strikes at
    // +15 s and +30 s run and struckUntilMs_ stays at +30 s for the next call.
    for (; struckUntilMs_ + period <= until; struckUntilMs_ += period)
        StrikeLocked(struckUntilMs_ + period);
    // Only once now reaches the end: the end push (-3) with the holder is queued, and over_ makes
    // entry, listing, acting and attacking answer kClosed.
    if (nowMs < EndLocked()) return;
    over_ = true;
    Json::Value end(Json::objectValue);
    end["holder"] = holder_;
    ToAllLocked(-3, end);
}

// Once the real accounts hold the city, the simulated corps strikes at one
// of them, in turn.
void CityWar::StrikeLocked(int64_t atMs) {
    // Strikes only once a real corps holds the city, and then the first defending account in
    // account order; the return after one strike ends the loop, so each call strikes at most one
    // account.
    for (auto& [account, w] : inside_) {
        if (!Defends(w) || holder_ == kHolder) continue;
        // Attacker's name by report number: report 1 picks the second row, report 4 the first.
        const DefenderRow& enemy = kDefenders[size_t(nextReport_) % std::size(kDefenders)];
        // The defender wins when a draw in 0..99 falls below winPercent, e.g. 60 wins in 100; its
        // cooldown runs from the strike's time, cooldownMs after a win and twice that after a loss
        // (10000 or 20000 ms by default).
        const bool win = int32_t(random_() % 100) < force_.winPercent;
        w.cooldownUntilMs = atMs + (win ? force_.cooldownMs : 2 * force_.cooldownMs);
        if (win) {
            w.score += kScorePerWin;
            corpsScores_[w.corps] += kScorePerWin;
        }
        Json::Value push(Json::objectValue);
        push["attacker"] = enemy.name;
        push["win"] = win;
        push["coolTime"] = ServerTimeValue(w.cooldownUntilMs);
        // The report id is taken and then advanced, so each strike gets its own id.
        push["content"]["reportId"] = nextReport_++;
        // The push goes to the struck account only; struck_ keeps the same event for Record.
        w.owed.push_back(Push(-8, push));
        Json::Value record(Json::objectValue);
        record["account"] = account;
        record["attacker"] = enemy.name;
        record["win"] = win;
        struck_.append(record);
        return;
    }
}

// Pushes rankings (-4) to each account inside: the corps list by score, highest first, ties left
// in corps-name order since the sort is stable over map order, plus the members of that account's
// own corps in account order.
void CityWar::RanksLocked() {
    Json::Value ranks(Json::objectValue);
    std::vector<std::pair<std::string, int32_t>> corps(corpsScores_.begin(), corpsScores_.end());
    std::stable_sort(corps.begin(), corps.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [name, score] : corps) {
        Json::Value row(Json::objectValue);
        row["name"] = name;
        row["score"] = score;
        ranks["corpsRanks"].append(row);
    }
    for (auto& [account, w] : inside_) {
        Json::Value members(Json::arrayValue);
        for (const auto& [other, o] : inside_) {
            if (o.corps != w.corps) continue;
            Json::Value row(Json::objectValue);
            row["name"] = o.name;
            row["score"] = o.score;
            members.append(row);
        }
        Json::Value push = ranks;
        push["memberRanks"] = members;
        w.owed.push_back(Push(-4, push));
    }
}

// Action 1 enters, 3 asks whether the account may act, 5 lists defenders, 6 attacks the defender
// whose id is the body, 7 attacks the wall, 4 and 9 only collect owed pushes; any other action,
// and any account not inside, gets kNotInside.
ContestAnswer CityWar::Ask(const std::string& account, const std::string& name,
                           const std::string& corps, int32_t action, const std::string& body,
                           int64_t nowMs) {
    std::lock_guard lock(mutex_);
    // Advancing first settles the strikes and the end up to this request's time before the request
    // is judged.
    AdvanceLocked(nowMs);
    ContestAnswer answer;
    auto found = inside_.find(account);
    if (action == 1) {
        if (corps.empty()) return ContestCode(kNoCorps);
        // Entry needs a corps and is open from kOpensAt, one minute before kFightAt, until the
        // end; entering again keeps the Warrior's score and cooldown and only updates name and
        // corps.
        if (over_ || nowMs < AtLocked(kOpensAt)) return ContestCode(kClosed);
        Warrior& w = inside_[account];
        w.name = name;
        w.corps = corps;
        answer = EnterLocked(w, nowMs);
    } else if (found == inside_.end()) {
        return ContestCode(kNotInside);
    } else {
        Warrior& w = found->second;
        switch (action) {
            case 3:
                answer = MayActLocked(w, nowMs);
                break;
            case 5:
                answer = ListLocked(w, nowMs);
                break;
            case 6:
                answer = AttackLocked(account, w, body, nowMs);
                break;
            case 7:
                answer = AttackLocked(account, w, "", nowMs);
                break;
            case 4:
            case 9:
                break;
            default:
                answer = ContestCode(kNotInside);
        }
    }
    Warrior& w = inside_[account];
    // Taken after the action ran, so pushes the action itself queued, such as entry's wall push,
    // go out ahead of this reply; std::exchange leaves the owed list empty.
    answer.before = std::exchange(w.owed, {});
    return answer;
}

ContestAnswer CityWar::EnterLocked(Warrior& w, int64_t nowMs) {
    (void)nowMs;
    ContestAnswer answer;
    // The side is decided by whether the account's corps holds the city at entry time.
    answer.content["identity"]["name"] = Defends(w) ? "DEFENDER" : "ATTACKER";
    answer.content["startTime"] = ServerTimeValue(AtLocked(kFightAt));
    answer.content["endTime"] = ServerTimeValue(EndLocked());
    // playerCool is left out while the account has never had a cooldown.
    if (w.cooldownUntilMs > 0) answer.content["playerCool"] = ServerTimeValue(w.cooldownUntilMs);
    Json::Value city(Json::objectValue);
    city["hp"] = Json::Int64(wallHp_);
    city["hpMax"] = Json::Int64(force_.wallHp);
    // The wall's current and full hit points (-5) are queued for the entering account alone.
    w.owed.push_back(Push(-5, city));
    return answer;
}

ContestAnswer CityWar::MayActLocked(const Warrior& w, int64_t nowMs) const {
    // Answers bare "0" only between kFightAt and the end and after the account's cooldown;
    // otherwise kClosed or kCoolingDown.
    if (over_ || nowMs < AtLocked(kFightAt)) return ContestCode(kClosed);
    if (nowMs < w.cooldownUntilMs) return ContestCode(kCoolingDown);
    ContestAnswer answer;
    answer.text = "0";
    return answer;
}

ContestAnswer CityWar::ListLocked(const Warrior& w, int64_t nowMs) const {
    // Listing, unlike attacking, works before kFightAt; only the end closes it.
    if (over_) return ContestCode(kClosed);
    ContestAnswer answer;
    answer.content = Json::Value(Json::arrayValue);
    // The real accounts defending fight only the strikes the world makes.
    if (Defends(w)) return answer;
    for (const Defender& d : defenders_) {
        // A defender beaten less than kDownMs ago is left out until its downUntilMs passes.
        if (nowMs < d.downUntilMs) continue;
        Json::Value row(Json::objectValue);
        row["id"] = Json::Int64(d.id);
        row["name"] = d.name;
        row["level"] = d.level;
        answer.content.append(row);
    }
    return answer;
}

ContestAnswer CityWar::AttackLocked(const std::string& account, Warrior& w,
                                    const std::string& target, int64_t nowMs) {
    if (over_ || nowMs < AtLocked(kFightAt)) return ContestCode(kClosed);
    if (nowMs < w.cooldownUntilMs) return ContestCode(kCoolingDown);
    if (Defends(w)) return ContestCode(kGone);
    // An empty target means the wall; otherwise the target must equal a defender's id as text, and
    // that defender must be up, or the answer is kGone.
    const bool wall = target.empty();
    Defender* defender = nullptr;
    for (Defender& d : defenders_)
        if (!wall && std::to_string(d.id) == target && nowMs >= d.downUntilMs) defender = &d;
    if (!wall && !defender) return ContestCode(kGone);
    const bool win = int32_t(random_() % 100) < force_.winPercent;
    // Same odds and cooldown rule as a strike, counted from now.
    w.cooldownUntilMs = nowMs + (win ? force_.cooldownMs : 2 * force_.cooldownMs);
    if (win) {
        w.score += kScorePerWin;
        corpsScores_[w.corps] += kScorePerWin;
        if (defender) defender->downUntilMs = nowMs + kDownMs;
        // Wall hit points fall by wallDamage and stop at 0, e.g. 10000 with 2500 damage falls on
        // the fourth won attack.
        if (wall) wallHp_ = std::max<int64_t>(0, wallHp_ - force_.wallDamage);
    }
    Json::Value record(Json::objectValue);
    record["account"] = account;
    record["target"] = wall ? "城墙" : defender->name;
    record["win"] = win;
    attacks_.append(record);
    ContestAnswer answer;
    answer.content["win"] = win;
    answer.content["cooltime"] = ServerTimeValue(w.cooldownUntilMs);
    // Every attack, won or lost, pushes fresh rankings to everyone inside.
    RanksLocked();
    if (wall && win) {
        Json::Value city(Json::objectValue);
        city["hp"] = Json::Int64(wallHp_);
        city["hpMax"] = Json::Int64(force_.wallHp);
        ToAllLocked(-5, city);
    }
    if (wall && wallHp_ == 0) {
        // The wall fell: the attackers' corps holds the city, its wall whole again.
        holder_ = w.corps;
        wallHp_ = force_.wallHp;
        Json::Value broken(Json::objectValue);
        broken["name"] = holder_;
        broken["fieldCool"] = ServerTimeValue(nowMs + force_.cooldownMs);
        for (auto& [other, o] : inside_) o.cooldownUntilMs = nowMs + force_.cooldownMs;
        ToAllLocked(-7, broken);
    }
    return answer;
}

// Does not advance the war, so strikes due since the last request are not in it yet.
Json::Value CityWar::Record() const {
    std::lock_guard lock(mutex_);
    Json::Value record(Json::objectValue);
    record["attacks"] = attacks_;
    record["struck"] = struck_;
    record["holder"] = holder_;
    record["wallHp"] = Json::Int64(wallHp_);
    record["over"] = over_;
    record["inside"] = Json::Value(Json::arrayValue);
    for (const auto& [account, w] : inside_) {
        Json::Value entry(Json::objectValue);
        entry["account"] = account;
        entry["corps"] = w.corps;
        entry["score"] = w.score;
        record["inside"].append(entry);
    }
    return record;
}

}  // namespace wz3::sim
