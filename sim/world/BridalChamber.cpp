/*
 * Runs one server's bridal chamber brawl without a timer of its own: CatchUp, Enter and Join each
 * take the lock and call AdvanceLocked first. AdvanceLocked starts a fresh record on a new local
 * date, ends the bout whose window or number no longer matches the time, and starts the bout now
 * under way. StartBoutLocked seeds both sides with simulated fighters, Join adds real players to
 * the weaker side, and EndBoutLocked compares summed power, pushes the report to the real fighters
 * and records the bout. A bout_.window below zero means no bout is under way.
 */
#include "world/BridalChamber.h"

#include <algorithm>
#include <ctime>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

constexpr int32_t kModule = 47;
constexpr int32_t kReportPush = -3;
// Fighters are paired from this list: index 2*i attacks and 2*i+1 defends, so at most half of its
// six entries fight on each side.
constexpr const char* kSimulatedNames[] = {"许褚", "典韦", "甘宁", "太史慈", "周泰", "徐盛"};

}  // namespace

// Windows are half-open, [start, start + 1800 s), and bouts are numbered from the window's start.
// With boutSeconds 120, 330 s into window 0 gives bout 330000 / 120000 = 2. A boutSeconds of zero
// or below counts as one second.
bool BridalChamber::BoutAtLocked(int64_t nowMs, int& window, int64_t& number) const {
    const int64_t boutMs = int64_t(std::max(1, force_.boutSeconds)) * 1000;
    for (int w = 0; w < int(std::size(kWindows)); ++w) {
        const int64_t start = dayStartMs_ + int64_t(kWindows[w]) * 1000;
        if (nowMs < start || nowMs >= start + int64_t(kWindowSeconds) * 1000) continue;
        window = w;
        number = (nowMs - start) / boutMs;
        return true;
    }
    return false;
}

void BridalChamber::StartBoutLocked(int window, int64_t number) {
    bout_ = Bout{window, number, {}, {}};
    entered_.clear();
    // The count is clamped to 0..3, so a negative setting gives a bout with no simulated fighters.
    const int fighters = std::clamp(force_.fighters, 0, int(std::size(kSimulatedNames)) / 2);
    // The simulated players change sides from bout to bout, so that either
    // side may win.
    for (int i = 0; i < fighters; ++i) {
        // Attackers get 2500, 3000 or 3500 by (number + i) % 3, while defenders stay at 2500. With
        // 3 fighters in bout 0, the attackers total 9000 against 7500.
        const int64_t power = kFighterPower + 500 * ((number + i) % 3);
        bout_.attacks.push_back({kSimulatedNames[2 * i], power, 0, ""});
        bout_.defends.push_back({kSimulatedNames[2 * i + 1], kFighterPower, 0, ""});
    }
}

void BridalChamber::EndBoutLocked(Pushes& pushes) {
    auto power = [](const std::vector<Fighter>& side) {
        int64_t sum = 0;
        for (const Fighter& f : side) sum += f.power;
        return sum;
    };
    auto names = [](const std::vector<Fighter>& side) {
        Json::Value list(Json::arrayValue);
        for (const Fighter& f : side) {
            Json::Value player(Json::objectValue);
            player["name"] = f.name;
            list.append(player);
        }
        return list;
    };
    // The test is strict, so the defenders win a tie. The winner's name is the first fighter of
    // the winning side, or empty when that side has none.
    const bool attackersWin = power(bout_.attacks) > power(bout_.defends);
    const std::vector<Fighter>& winners = attackersWin ? bout_.attacks : bout_.defends;
    Json::Value report(Json::objectValue);
    report["report"]["attacks"] = names(bout_.attacks);
    report["report"]["defends"] = names(bout_.defends);
    report["winner"]["name"] = winners.empty() ? "" : winners.front().name;
    // This copy of the attack and defend lists is extended for the day's record without changing
    // the pushed body.
    Json::Value record = report["report"];
    record["window"] = bout_.window;
    record["bout"] = Json::Int64(bout_.number);
    record["winner"] = report["winner"]["name"];
    record["joined"] = Json::Value(Json::arrayValue);
    const WireMessage push{0, 0.0, kReportPush, kModule, JsonCompact(report)};
    for (const std::vector<Fighter>* side : {&bout_.attacks, &bout_.defends}) {
        for (const Fighter& f : *side) {
            // Simulated fighters have connection 0, so they get no push and stay out of "joined".
            if (!f.connection) continue;
            pushes.emplace_back(f.connection, push);
            record["joined"].append(f.account);
        }
    }
    // Bouts that no real player joined are left out of the day's record.
    if (!record["joined"].empty()) record_["bouts"].append(record);
    bout_ = Bout{};
    entered_.clear();
}

void BridalChamber::AdvanceLocked(int64_t nowMs, Pushes& pushes) {
    const std::tm local = zone_.LocalTime(std::time_t(nowMs / 1000));
    // tm_yday is below 366, so year times 1000 plus it is distinct for each local date.
    const int32_t day = (local.tm_year + 1900) * 1000 + local.tm_yday;
    if (day != day_) {
        const int64_t secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        day_ = day;
        // This is local midnight in ms: the seconds since midnight are taken off nowMs's whole
        // seconds.
        dayStartMs_ = (nowMs / 1000 - secondsOfDay) * 1000;
        // A new day drops any bout in progress without pushing its report.
        bout_ = Bout{};
        entered_.clear();
        record_ = Json::Value(Json::objectValue);
        record_["bouts"] = Json::Value(Json::arrayValue);
    }
    int window = -1;
    int64_t number = -1;
    const bool open = BoutAtLocked(nowMs, window, number);
    // Only one bout is tracked. A catch-up across several bouts ends and reports the one held,
    // then starts the current one; the bouts in between never exist.
    if (bout_.window >= 0 && (!open || window != bout_.window || number != bout_.number))
        EndBoutLocked(pushes);
    if (open && bout_.window < 0) StartBoutLocked(window, number);
}

BridalChamber::Pushes BridalChamber::CatchUp(int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Pushes pushes;
    AdvanceLocked(nowMs, pushes);
    return pushes;
}

int32_t BridalChamber::Enter(const BrawlPlayer& player, int64_t nowMs, Pushes& pushes) {
    std::lock_guard lock(mutex_);
    AdvanceLocked(nowMs, pushes);
    if (bout_.window < 0) return kClosed;
    entered_.insert(player.account);
    return 0;
}

int32_t BridalChamber::Join(uint32_t connection, const BrawlPlayer& player, int64_t nowMs,
                            Pushes& pushes) {
    std::lock_guard lock(mutex_);
    AdvanceLocked(nowMs, pushes);
    if (bout_.window < 0) return kClosed;
    // Join needs an Enter in the same bout, because entered_ is cleared at every bout change.
    if (!entered_.count(player.account)) return kNotEntered;
    for (const std::vector<Fighter>* side : {&bout_.attacks, &bout_.defends})
        for (const Fighter& f : *side)
            if (f.account == player.account) return 0;
    int64_t attack = 0, defend = 0;
    for (const Fighter& f : bout_.attacks) attack += f.power;
    for (const Fighter& f : bout_.defends) defend += f.power;
    // The player goes to the side with less summed power, the attackers on a tie. For example,
    // attackers 9000 against defenders 7500 put the player with the defenders.
    std::vector<Fighter>& side = attack <= defend ? bout_.attacks : bout_.defends;
    side.push_back({player.name, player.fightPower, connection, player.account});
    return 0;
}

}  // namespace wz3::sim
