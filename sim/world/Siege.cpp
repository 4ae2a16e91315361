/*
 * Runs one server's evening siege as state that moves only when a request comes in. Each public
 * call takes the lock and has AdvanceLocked replay every whole second since the last call into the
 * answer's `before` pushes; only then does it handle the request itself. StartWaveLocked,
 * HitLocked and WaveClearedLocked hand control to one another as monsters appear and fall.
 * RankingLocked and ToAllLocked turn the results into pushes for every connection inside. All
 * state belongs to one local day and is wiped when that day changes.
 */
#include "world/Siege.h"

#include <algorithm>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

struct WaveSlot {
    const char* name;
    bool boss;
};

// The waves by the names of their "fight.Enemy" rows; the last boss stands
// alone in the last wave.
const std::vector<std::vector<WaveSlot>> kWaves = {
    {{"南蛮藤甲兵", false}, {"南蛮藤甲兵", false}, {"南蛮藤甲兵", false}, {"南蛮狼骑", false}},
    {{"南蛮象兵", false},
     {"南蛮象兵", false},
     {"南蛮狼骑", false},
     {"南蛮狼骑", false},
     {"兀突骨", true}},
    {{"南蛮象兵", false}, {"南蛮狼骑", false}, {"祝融", true}},
    {{"孟获", true}},
};

// The other players of the server the world makes up.
constexpr const char* kSimulatedPlayers[] = {"夏侯霸", "马孟起", "黄汉升", "魏文长",
                                             "姜伯约", "关兴",   "张苞",   "王子均"};
constexpr int64_t kClosesAfterLastBossMs = 5000;

WireMessage Push(int32_t action, const std::string& body) {
    return WireMessage{0, 0.0, action, 32, body};
}

}  // namespace

void Siege::ToAllLocked(int32_t action, const std::string& body, Pushes& pushes,
                        uint32_t except) const {
    // Each connection inside gets its own copy. `except` skips one connection, and the default 0
    // skips only a connection numbered 0.
    for (const auto& [connection, inside] : inside_) {
        if (connection != except) pushes.emplace_back(connection, Push(action, body));
    }
}

void Siege::RankingLocked(Pushes& pushes) const {
    std::vector<std::pair<std::string, int64_t>> ranked(damages_.begin(), damages_.end());
    // Highest damage comes first; stable_sort keeps names with equal damage in the map's name
    // order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Json::Value push(Json::objectValue);
    push["playerList"]["ranks"] = Json::Value(Json::arrayValue);
    for (const auto& [name, damage] : ranked) {
        Json::Value rank(Json::objectValue);
        rank["name"] = name;
        rank["damages"] = Json::Int64(damage);
        push["playerList"]["ranks"].append(rank);
    }
    ToAllLocked(-4, JsonCompact(push), pushes);
}

Json::Value Siege::MonsterListLocked() const {
    Json::Value list(Json::arrayValue);
    for (const Monster& m : monsters_) {
        Json::Value record(Json::objectValue);
        record["id"] = m.id;
        record["monstId"] = m.enemyId;
        record["hp"] = Json::Int64(m.hp);
        record["hpMax"] = Json::Int64(m.hpMax);
        record["boss"] = m.boss;
        list.append(record);
    }
    return list;
}

int64_t Siege::MonstersAtLocked() const {
    // This is 21:00 of the siege's day, dayStartMs_ plus 75 600 000 ms.
    return dayStartMs_ + int64_t(kMonstersAt) * 1000;
}

void Siege::AdvanceLocked(int64_t nowMs, const GameRules& rules, Pushes& pushes) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    // A key made of year and day of year: tm_year 5 with tm_yday 40 gives 1905040. Any change to
    // it starts a new evening.
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        // A new evening: nothing of the last one stays.
        const int64_t secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        day_ = day;
        // Local midnight: at 21:00:05 secondsOfDay is 75 605, which is taken off the current whole
        // second.
        dayStartMs_ = (nowMs / 1000 - secondsOfDay) * 1000;
        wave_ = -1;
        waveStanding_ = finished_ = closed_ = false;
        nextWaveMs_ = MonstersAtLocked();
        closesAtMs_ = dayStartMs_ + int64_t(kClosesAt) * 1000;
        // Nothing is simulated before 21:00. inside_ empties below, so everyone must enter again,
        // while nextMonster_ keeps counting across days.
        simulatedUntilMs_ = nextWaveMs_;
        monsters_.clear();
        inside_.clear();
        damages_.clear();
        attacks_.clear();
        kills_ = Json::Value(Json::arrayValue);
    }
    if (closed_) return;
    // Second by second: the next wave when it is due, and the simulated
    // players each attacking every 15 s, one after another.
    const int players = std::max(0, force_.players);
    // Each whole second up to now, but never past closing, is replayed once. A request after a
    // long pause therefore receives every push of the gap, in order.
    const int64_t until = std::min(nowMs, closesAtMs_);
    for (; simulatedUntilMs_ <= until; simulatedUntilMs_ += 1000) {
        const int64_t t = simulatedUntilMs_;
        if (!waveStanding_ && !finished_ && t >= nextWaveMs_) StartWaveLocked(t, rules, pushes);
        if (!waveStanding_ || players == 0) continue;
        // Counted from 21:00 rather than from the wave's start, so each simulated player keeps one
        // 15 s rhythm across all waves.
        const int64_t sinceStart = t - MonstersAtLocked();
        // The loop stops as soon as a hit clears the wave.
        for (int p = 0; p < players && waveStanding_; ++p) {
            // Offsets spread the players over the period and are cut to whole seconds so the
            // modulo can match, since t moves only in whole seconds. With 4 players, 3750·p gives
            // 0, 3000, 7000 and 11000 ms.
            const int64_t offset = (kPlayerPeriodMs / players) * p / 1000 * 1000;
            if (sinceStart >= offset && (sinceStart - offset) % kPlayerPeriodMs == 0)
                SimulatedAttackLocked(p, t, pushes);
        }
    }
    // This compares nowMs rather than the loop's time, so a closing brought forward by the last
    // boss takes effect on the first request after it.
    if (nowMs >= closesAtMs_) {
        closed_ = true;
        waveStanding_ = false;
        monsters_.clear();
        ToAllLocked(-2, "{}", pushes);
    }
}

void Siege::StartWaveLocked(int64_t atMs, const GameRules& rules, Pushes& pushes) {
    ++wave_;
    if (size_t(wave_) >= kWaves.size()) {
        finished_ = true;
        return;
    }
    monsters_.clear();
    for (const WaveSlot& slot : kWaves[size_t(wave_)]) {
        const EnemyRule* enemy = rules.EnemyNamed(slot.name);
        // A name missing from the game rules leaves its slot empty.
        if (!enemy) continue;
        Monster m;
        m.id = "nm" + std::to_string(nextMonster_++);
        m.enemyId = enemy->id;
        m.name = enemy->name;
        m.level = enemy->level;
        // Hit points are scaled by the force and never drop below 1: 200 000 at 50 percent gives
        // 100 000, and at 0 percent gives 1.
        m.hpMax = std::max<int64_t>(1, enemy->hp * force_.hpPercent / 100);
        m.hp = m.hpMax;
        m.boss = slot.boss;
        monsters_.push_back(std::move(m));
    }
    waveStanding_ = !monsters_.empty();
    Json::Value push(Json::objectValue);
    push["wave"] = wave_ + 1;
    push["time"] = Json::Int64(atMs);
    ToAllLocked(-3, JsonCompact(push), pushes);
    // A wave with no monsters is cleared at once, which schedules the next wave.
    if (!waveStanding_) WaveClearedLocked(atMs, pushes);
}

void Siege::SimulatedAttackLocked(int player, int64_t atMs, Pushes& pushes) {
    if (monsters_.empty()) return;
    // Targets the lowest hit points; among equal ones, the earliest in the list.
    const auto weakest =
        std::min_element(monsters_.begin(), monsters_.end(),
                         [](const Monster& a, const Monster& b) { return a.hp < b.hp; });
    std::uniform_int_distribution<int64_t> spread(80, 120);
    // Deals 80 to 120 percent of the force's damage, and at least 1: a force of 150 000 gives 120
    // 000 to 180 000.
    const int64_t damage = std::max<int64_t>(1, force_.damage * spread(random_) / 100);
    // Player numbers past the name list wrap around, so the ninth player reuses the first name.
    const char* name = kSimulatedPlayers[size_t(player) % std::size(kSimulatedPlayers)];
    HitLocked(size_t(weakest - monsters_.begin()), damage, name, 0, atMs, pushes);
}

bool Siege::HitLocked(size_t index, int64_t damage, const std::string& by, uint32_t except,
                      int64_t atMs, Pushes& pushes) {
    Monster& m = monsters_[index];
    m.hp = std::max<int64_t>(0, m.hp - damage);
    // The ranking is keyed by name alone, so equal names share one entry.
    damages_[by] += damage;
    Json::Value push(Json::objectValue);
    push["hp"] = Json::Int64(m.hp);
    push["monsterId"] = m.id;
    ToAllLocked(-6, JsonCompact(push), pushes, except);
    if (m.hp > 0) return false;
    Json::Value kill(Json::objectValue);
    kill["name"] = m.name;
    kill["by"] = by;
    kills_.append(kill);
    // Erasing invalidates `index` and any iterator into monsters_ that the caller still holds.
    monsters_.erase(monsters_.begin() + std::ptrdiff_t(index));
    if (monsters_.empty()) WaveClearedLocked(atMs, pushes);
    return true;
}

void Siege::WaveClearedLocked(int64_t atMs, Pushes& pushes) {
    waveStanding_ = false;
    ToAllLocked(-8, "{}", pushes);
    RankingLocked(pushes);
    if (size_t(wave_) + 1 >= kWaves.size()) {
        // The last boss fell: the siege closes a little later.
        finished_ = true;
        // min keeps 21:30 when the last boss falls within five seconds of it.
        closesAtMs_ = std::min(closesAtMs_, atMs + kClosesAfterLastBossMs);
        return;
    }
    nextWaveMs_ = atMs + kBetweenWavesMs;
}

SiegeAnswer Siege::Enter(uint32_t connection, const std::string& account, int64_t nowMs,
                         const GameRules& rules) {
    std::lock_guard lock(mutex_);
    SiegeAnswer answer;
    AdvanceLocked(nowMs, rules, answer.before);
    // This is 20:59 of the siege's day, one minute before the monsters come.
    const int64_t opensAt = dayStartMs_ + int64_t(kOpensAt) * 1000;
    if (nowMs < opensAt || closed_ || finished_) {
        answer.code = kClosed;
        return answer;
    }
    // operator[] reuses an existing entry, so entering again keeps the connection's cooldown but
    // stores the new account.
    Inside& inside = inside_[connection];
    inside.account = account;
    answer.content = Json::Value(Json::objectValue);
    // 0 while a wave stands; otherwise the time the next wave is due, which is 21:00 before the
    // first wave.
    answer.content["refreshTime"]["time"] = Json::Int64(waveStanding_ ? 0 : nextWaveMs_);
    answer.content["coolTime"]["time"] = Json::Int64(inside.cooldownUntilMs);
    answer.content["wave"] = wave_ + 1;
    return answer;
}

SiegeAnswer Siege::Leave(uint32_t connection, int64_t nowMs, const GameRules& rules) {
    std::lock_guard lock(mutex_);
    SiegeAnswer answer;
    AdvanceLocked(nowMs, rules, answer.before);
    // There is no check here, so leaving when not inside still answers code 0.
    inside_.erase(connection);
    return answer;
}

SiegeAnswer Siege::List(uint32_t connection, int64_t nowMs, const GameRules& rules) {
    std::lock_guard lock(mutex_);
    SiegeAnswer answer;
    AdvanceLocked(nowMs, rules, answer.before);
    if (!inside_.contains(connection)) {
        answer.code = kNotInside;
        return answer;
    }
    answer.content = MonsterListLocked();
    return answer;
}

SiegeAnswer Siege::Attack(uint32_t connection, const std::string& playerName,
                          const std::string& monsterId, int32_t level, int64_t nowMs,
                          const GameRules& rules) {
    std::lock_guard lock(mutex_);
    SiegeAnswer answer;
    AdvanceLocked(nowMs, rules, answer.before);
    // The checks run in this order, so a connection that is not inside gets kNotInside even when
    // no wave stands.
    auto inside = inside_.find(connection);
    if (inside == inside_.end()) {
        answer.code = kNotInside;
        return answer;
    }
    if (!waveStanding_) {
        answer.code = kNoWave;
        return answer;
    }
    if (nowMs < inside->second.cooldownUntilMs) {
        answer.code = kCoolingDown;
        return answer;
    }
    const auto target = std::find_if(monsters_.begin(), monsters_.end(),
                                     [&](const Monster& m) { return m.id == monsterId; });
    if (target == monsters_.end()) {
        answer.code = kGone;
        return answer;
    }
    // The account's strength grows with its level.
    const int64_t strength = int64_t(std::max(1, level)) * 3000;
    std::uniform_int_distribution<int64_t> spread(0, strength / 3);
    const int64_t damage = strength + spread(random_);
    // Name and level are copied first because HitLocked may erase the target.
    const std::string name = target->name;
    const int32_t monsterLevel = target->level;
    // The attacker's own connection gets no hit point push; its reply carries the damage instead.
    const bool won = HitLocked(size_t(target - monsters_.begin()), damage, playerName, connection,
                               nowMs, answer.pushes);
    inside->second.cooldownUntilMs = nowMs + (won ? kWonCooldownMs : kLostCooldownMs);
    // The kill pays by the monster's level; taking part pays a little.
    answer.silver = won ? int64_t(monsterLevel) * 200 : 100;
    attacks_.push_back({inside->second.account, name, damage, won, answer.silver});
    // A cleared wave has already pushed the ranking from WaveClearedLocked, so the ranking is sent
    // here only while the wave still stands.
    if (waveStanding_) RankingLocked(answer.pushes);
    answer.content = Json::Value(Json::objectValue);
    answer.content["battleResult"]["name"] = won ? "ATTACKER" : "DEFENDER";
    answer.content["damage"] = Json::Int64(damage);
    return answer;
}

Json::Value Siege::Record() const {
    std::lock_guard lock(mutex_);
    Json::Value record(Json::objectValue);
    record["attacks"] = Json::Value(Json::arrayValue);
    for (const SiegeAttack& a : attacks_) {
        Json::Value attack(Json::objectValue);
        attack["account"] = a.account;
        attack["monster"] = a.monster;
        attack["damage"] = Json::Int64(a.damage);
        attack["won"] = a.won;
        attack["silver"] = Json::Int64(a.silver);
        record["attacks"].append(attack);
    }
    record["kills"] = kills_;
    // The wave number is 1-based; 0 means no wave has started.
    record["wave"] = wave_ + 1;
    record["finished"] = finished_;
    record["closed"] = closed_;
    record["inside"] = Json::UInt(inside_.size());
    return record;
}

}  // namespace wz3::sim
