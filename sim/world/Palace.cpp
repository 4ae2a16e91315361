/*
 * Runs a daily two-sided contest for a floor guarded by a crystal. Ask takes the mutex and calls
 * AdvanceLocked, which resets everything on a new local day, replays the other side's strikes up
 * to now and closes the evening at the fight's end. Ask then dispatches on the action number and
 * hands the asking fighter the pushes owed to it since its last request. Sign-up is allowed before
 * kOpensAt, entry from then on, and attacks and defences only inside the fight window.
 */
#include "world/Palace.h"

#include <algorithm>
#include <utility>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Sign-ups alternate between these two sides, and RankingLocked reports their totals in this
// order.
constexpr const char* kSides[] = {"QUNXIONG", "HANSHI"};
// The other side's players the world makes up.
constexpr const char* kEnemies[] = {"司马懿", "曹子桓", "张文远", "徐公明", "于文则", "乐文谦"};
// An attacker earns 10 for each won attack; a defender earns 5 for each strike it survives.
constexpr int32_t kScorePerWin = 10;
constexpr int32_t kScorePerHold = 5;

WireMessage Push(int32_t action, const std::string& body) {
    return WireMessage{0, 0.0, action, 37, body};
}

ContestAnswer Content(Json::Value content) {
    ContestAnswer answer;
    answer.content = std::move(content);
    return answer;
}

}  // namespace

int64_t Palace::FightEndLocked() const {
    // fightSeconds is floored at 1, so the fight lasts at least one second even when the force
    // sets 0 or less; fightSeconds 300 ends the fight 300000 ms after it starts.
    return AtLocked(kFightAt) + int64_t(std::max(1, force_.fightSeconds)) * 1000;
}

bool Palace::FightingLocked(int64_t nowMs) const {
    // A half-open window from the fight start to its end, and never once over_ is set.
    return !over_ && nowMs >= AtLocked(kFightAt) && nowMs < FightEndLocked();
}

void Palace::AdvanceLocked(int64_t nowMs) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    // tm_yday stays below 366, so this key differs for each local day and changes at local
    // midnight.
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        // A new day: the sign-ups and the evening start afresh.
        day_ = day;
        // Subtracts the seconds since local midnight; at 17:30:05 that is 63005 s.
        dayStartMs_ = (nowMs / 1000 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)) * 1000;
        over_ = false;
        owner_.clear();
        crystalHp_ = force_.crystalHp;
        // Strikes are counted from the fight start, so none falls before it.
        struckUntilMs_ = AtLocked(kFightAt);
        sideScores_.clear();
        fighters_.clear();
        attacks_ = defences_ = struck_ = Json::Value(Json::arrayValue);
    }
    if (over_) return;
    // A period of at least 1000 ms keeps the loop finite, and capping at the fight end stops
    // strikes after it. With a period of 20000 ms and now at fight start + 65000 ms, strikes fall
    // at +20000, +40000 and +60000.
    const int64_t period = std::max<int64_t>(1000, force_.enemyPeriodMs);
    const int64_t until = std::min(nowMs, FightEndLocked());
    for (; struckUntilMs_ + period <= until; struckUntilMs_ += period) StrikeLocked(struckUntilMs_ + period);
    // Past the fight end the evening closes once: each fighter that entered is owed a BATTLE_OVER
    // push, delivered with its next answer, and over_ makes later calls return early until the day
    // changes.
    if (nowMs < FightEndLocked()) return;
    over_ = true;
    for (auto& [account, f] : fighters_) {
        if (f.entered) f.owed.push_back(Push(-1, R"({"name":"BATTLE_OVER"})"));
    }
}

// The other side strikes at one of the holders' real defenders.
void Palace::StrikeLocked(int64_t atMs) {
    // fighters_ is ordered by account, so the first defending fighter of the owning side in that
    // order takes the strike. While no side owns the floor, no fighter matches and strikes do
    // nothing.
    for (auto& [account, f] : fighters_) {
        if (!f.defending || f.side != owner_) continue;
        const std::string enemy = kEnemies[size_t(nextEnemy_++) % std::size(kEnemies)];
        // The defender falls on rolls at or above winPercent; with winPercent 60 it holds on rolls
        // 0..59. A fall also doubles the cooldown.
        const bool dead = int32_t(random_() % 100) >= force_.winPercent;
        f.cooldownUntilMs = atMs + (dead ? 2 * force_.cooldownMs : force_.cooldownMs);
        if (dead) {
            f.defending = f.onFloor = false;
        } else {
            f.score += kScorePerHold;
            sideScores_[f.side] += kScorePerHold;
        }
        Json::Value push(Json::objectValue);
        push["attacker"] = enemy;
        push["dead"] = dead;
        push["self"]["cooltime"] = ServerTimeValue(f.cooldownUntilMs);
        f.owed.push_back(Push(-6, JsonCompact(push)));
        Json::Value record(Json::objectValue);
        record["account"] = account;
        record["attacker"] = enemy;
        record["dead"] = dead;
        struck_.append(record);
        return;  // one defender a strike
    }
}

ContestAnswer Palace::Ask(const std::string& account, const std::string& name, int32_t action,
                         int64_t nowMs) {
    std::lock_guard lock(mutex_);
    AdvanceLocked(nowMs);
    ContestAnswer answer;
    auto found = fighters_.find(account);
    Fighter* f = found == fighters_.end() ? nullptr : &found->second;
    switch (action) {
        case 1:
            answer.content["apply"] = f != nullptr;
            break;
        case 2:
            answer = SignUpLocked(account, name, nowMs);
            break;
        case 3:
            answer = f ? EnterLocked(*f, nowMs) : ContestCode(kNotSignedUp);
            break;
        case 10:
            answer = f ? FloorStateLocked(*f) : ContestCode(kNotSignedUp);
            break;
        case 11:
            answer = f ? FloorLocked(*f, nowMs) : ContestCode(kNotSignedUp);
            break;
        case 7:
            answer = f ? AttackLocked(account, *f, nowMs) : ContestCode(kNotSignedUp);
            break;
        case 13:
            answer = f ? DefendLocked(account, *f) : ContestCode(kNotSignedUp);
            break;
        case 15:
            answer.content = StatusLocked();
            break;
        case 16:
            answer.content = RankingLocked();
            break;
        default:
            answer = ContestCode(kRefused);
    }
    // Whatever the action, the owed pushes move into answer.before and the list is emptied.
    if (f) answer.before = std::exchange(f->owed, {});
    return answer;
}

ContestAnswer Palace::SignUpLocked(const std::string& account, const std::string& name,
                                  int64_t nowMs) {
    // Sign-up closes at kOpensAt, and a second sign-up of the same account is refused.
    if (nowMs >= AtLocked(kOpensAt) || fighters_.count(account)) return ContestCode(kRefused);
    Fighter& f = fighters_[account];
    // The size is read after insertion, so the first, second and third sign-ups get kSides[0],
    // kSides[1] and kSides[0].
    f.side = kSides[(fighters_.size() - 1) % 2];
    f.name = name;
    ContestAnswer answer;
    answer.text = "0";
    return answer;
}

ContestAnswer Palace::EnterLocked(Fighter& f, int64_t nowMs) {
    // Entering is allowed at any time from kOpensAt until over_, before the fight as well.
    if (over_ || nowMs < AtLocked(kOpensAt)) return ContestCode(kClosed);
    f.entered = true;
    Json::Value content(Json::objectValue);
    content["self"]["side"]["name"] = f.side;
    content["self"]["cooltime"] = ServerTimeValue(f.cooldownUntilMs);
    content["self"]["score"] = f.score;
    content["others"] = Json::Value(Json::arrayValue);
    return Content(content);
}

ContestAnswer Palace::FloorLocked(Fighter& f, int64_t nowMs) {
    // Because Ask advances first, a request after the fight end meets over_ here and gets kClosed
    // rather than kNotYet.
    if (!f.entered || over_) return ContestCode(kClosed);
    if (!FightingLocked(nowMs)) return ContestCode(kNotYet);
    if (nowMs < f.cooldownUntilMs) return ContestCode(kCoolingDown);
    f.onFloor = true;
    Json::Value content(Json::objectValue);
    content["self"]["cooltime"] = ServerTimeValue(f.cooldownUntilMs);
    return Content(content);
}

ContestAnswer Palace::FloorStateLocked(const Fighter& f) const {
    if (over_) return ContestCode(kClosed);
    if (!f.onFloor) return ContestCode(kNotOnFloor);
    Json::Value content(Json::objectValue);
    content["owner"]["name"] = owner_.empty() ? "NONE" : owner_;
    content["cooltime"] = ServerTimeValue(f.cooldownUntilMs);
    return Content(content);
}

ContestAnswer Palace::AttackLocked(const std::string& account, Fighter& f, int64_t nowMs) {
    if (!FightingLocked(nowMs)) return ContestCode(kClosed);
    // The owning side cannot attack its own floor; while the floor has no owner, either side
    // attacks the public crystal.
    if (!f.onFloor || owner_ == f.side) return ContestCode(kOffFloor);
    if (nowMs < f.cooldownUntilMs) return ContestCode(kCoolingDown);
    // Taken before the hit, so the record tells whether the crystal was public when the attack
    // began.
    const bool publicCrystal = owner_.empty();
    const bool won = int32_t(random_() % 100) < force_.winPercent;
    Json::Value content(Json::objectValue);
    if (publicCrystal) {
        content["crystal"]["hp"] = crystalHp_;
        content["crystal"]["hpMax"] = force_.crystalHp;
    } else {
        // Once the floor is owned the crystal shows as null, though crystalHp_ still counts the
        // owner's crystal down.
        content["crystal"] = Json::Value();
    }
    if (won) {
        f.score += kScorePerWin;
        sideScores_[f.side] += kScorePerWin;
        // Each win costs the crystal one point; with crystalHp 3 it breaks on the third win, the
        // floor changes owner and a full crystal is set.
        if (--crystalHp_ <= 0) {
            // The crystal broke: the floor is this side's, with a crystal of its own.
            owner_ = f.side;
            crystalHp_ = force_.crystalHp;
        }
        f.cooldownUntilMs = nowMs + force_.cooldownMs;
    } else {
        f.onFloor = false;
        f.cooldownUntilMs = nowMs + 2 * force_.cooldownMs;
    }
    content["result"]["name"] = won ? "ATTACKER" : "DEFENDER";
    content["self"]["cooltime"] = ServerTimeValue(f.cooldownUntilMs);
    content["self"]["score"] = f.score;
    Json::Value record(Json::objectValue);
    record["account"] = account;
    record["won"] = won;
    record["publicCrystal"] = publicCrystal;
    record["score"] = f.score;
    attacks_.append(record);
    return Content(content);
}

ContestAnswer Palace::DefendLocked(const std::string& account, Fighter& f) {
    // Only a fighter on the floor of the owning side may defend, and defending stays set until a
    // strike fells it; each call appends the account again.
    if (over_ || !f.onFloor || owner_ != f.side) return ContestCode(kRefused);
    f.defending = true;
    defences_.append(account);
    ContestAnswer answer;
    answer.text = "0";
    return answer;
}

Json::Value Palace::StatusLocked() const {
    Json::Value content(Json::objectValue);
    content["owner"]["name"] = owner_.empty() ? "NONE" : owner_;
    content["crystalHp"] = crystalHp_;
    content["crystalHpMax"] = force_.crystalHp;
    content["endTime"] = ServerTimeValue(FightEndLocked());
    content["over"] = over_;
    return content;
}

Json::Value Palace::RankingLocked() const {
    std::vector<const Fighter*> ranked;
    for (const auto& [account, f] : fighters_) ranked.push_back(&f);
    // stable_sort keeps account order among equal scores.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Fighter* a, const Fighter* b) { return a->score > b->score; });
    Json::Value content(Json::objectValue);
    content["ranks"] = Json::Value(Json::arrayValue);
    for (const Fighter* f : ranked) {
        Json::Value rank(Json::objectValue);
        rank["name"] = f->name;
        rank["score"] = f->score;
        content["ranks"].append(rank);
    }
    // A side that has not scored yet reads 0.
    const auto score = [this](const char* side) {
        const auto found = sideScores_.find(side);
        return found == sideScores_.end() ? 0 : found->second;
    };
    content["qunxiongScore"] = score(kSides[0]);
    content["hanshiScore"] = score(kSides[1]);
    return content;
}

// Takes the mutex itself and does not advance, so it shows the state as of the last Ask.
Json::Value Palace::Record() const {
    std::lock_guard lock(mutex_);
    Json::Value record(Json::objectValue);
    record["signedUp"] = Json::Value(Json::arrayValue);
    for (const auto& [account, f] : fighters_) {
        Json::Value entry(Json::objectValue);
        entry["account"] = account;
        entry["side"] = f.side;
        entry["score"] = f.score;
        entry["entered"] = f.entered;
        record["signedUp"].append(entry);
    }
    record["attacks"] = attacks_;
    record["defences"] = defences_;
    record["struck"] = struck_;
    record["ranking"] = RankingLocked();
    record["owner"] = owner_;
    record["over"] = over_;
    return record;
}

}  // namespace wz3::sim
