/*
 * Keeps the pass-the-gates board's daily state on the player: it resets it once per day, seeds one
 * help record per corps veteran, derives the day's roll allowance from those records and writes
 * the state in the game's "dailyLog" shape.
 */
#include "world/GatesDay.h"

#include "world/CorpsVeterans.h"

namespace wz3::sim {

void BeginGatesDay(SimPlayer& player, int64_t day) {
    // Calling again on the same day keeps the rolls and help already recorded.
    if (player.gatesDay == day) return;
    player.gatesDay = day;
    player.gatesRolls = 0;
    player.gatesGiven.clear();
    player.gatesAccepts.clear();
    // A player outside any corps (corpsId 0) starts the day with no accepted help.
    if (player.corpsId == 0) return;
    for (size_t i = 0; i < std::size(kVeterans); ++i)
        player.gatesAccepts.push_back({VeteranId(player.corpsId, i), kVeterans[i], 0});
}

int32_t GatesRollsAllowed(const SimPlayer& player) {
    int32_t allowed = kGatesRollsPerDay;
    // Each accepted record adds its state: seeded veterans start at 0, so they add nothing until
    // their state changes.
    for (const SimHelpRecord& record : player.gatesAccepts) allowed += record.state;
    return allowed;
}

Json::Value HelpRecordJson(const SimHelpRecord& record) {
    Json::Value json(Json::objectValue);
    json["id"] = Json::Int64(record.id);
    json["name"] = record.name;
    json["state"] = record.state;
    return json;
}

Json::Value GatesDailyLog(const SimPlayer& player) {
    Json::Value log(Json::objectValue);
    log["goTimes"] = player.gatesRolls;
    // The member names are spelled as the client reads them.
    log["accpetsRecord"] = Json::Value(Json::arrayValue);
    for (const SimHelpRecord& record : player.gatesAccepts)
        log["accpetsRecord"].append(HelpRecordJson(record));
    log["givesRecord"] = Json::Value(Json::arrayValue);
    for (int64_t id : player.gatesGiven) log["givesRecord"].append(Json::Int64(id));
    return log;
}

}  // namespace wz3::sim
