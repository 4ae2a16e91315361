#include "session/TimerJobTable.h"

namespace wz3 {

namespace {

struct JobRow {
    int32_t id;
    const char* name;
    const char* owner;
};

// Every job of the timer list, with the part of the program that registers its
// body. The session core registers its own; the others arrive with their
// activity classes.
constexpr JobRow kJobRows[] = {
    {timer::kCharacterName, "ask for a character name", "login"},
    {timer::kDisconnect, "disconnect and logout", "login"},
    {timer::kTaskDriver, "task driver", "tasks"},
    {timer::kWorldBossTrigger, "world boss trigger", "daily routine"},
    {timer::kWorldBossFlagged, "world boss 32_4 once flagged", "world boss"},
    {timer::kDayRollover, "day rollover", "daily routine"},
    {timer::kDungeonDriver, "dungeon driver", "dungeons"},
    {timer::kStaminaBookkeeping, "stamina bookkeeping", "session core"},
    {timer::kChainWatcher, "activity chain watcher", "session core"},
    {timer::kPalaceSignUp, "palace contest sign-up", "daily routine"},
    {timer::kWorldBossEnd, "world boss end", "daily routine"},
    {timer::kPalaceTrigger, "palace contest trigger", "daily routine"},
    {timer::kCityWarTrigger, "corps city war trigger", "daily routine"},
    {timer::kCityWarEnd, "corps city war end", "palace contest and city war"},
    {timer::kBridalChamberTrigger, "bridal chamber trigger", "daily routine"},
    {timer::kBridalEnterReset, "bridal chamber entry count reset", "bridal chamber"},
    {timer::kBrideRaidTrigger, "bride raid trigger", "daily routine"},
    {timer::kStrengthening, "equipment strengthening", "items and equipment"},
    {timer::kPalacePoll, "palace contest poll", "palace contest and city war"},
    {timer::kDailyRewards, "daily rewards", "daily rewards"},
    {timer::kLoginWatchdog, "login watchdog", "login"},
    {timer::kStartAfterLogin, "start the automation after login", "login"},
    {timer::kMoneyTreeDew, "holy dew 11_29", "daily rewards"},
    {timer::kSwornRoom, "sworn brotherhood battle room", "team battles"},
    {timer::kTeamInvitations, "team invitations", "team battles"},
    {timer::kGateHelpRecords, "pass-the-gates help records", "pass-the-gates"},
    {timer::kDragonHallLadder, "dragon hall ladder", "ladders"},
    {timer::kGateTasks, "pass-the-gates tasks", "pass-the-gates"},
    {timer::kMorningRefresh, "morning refresh", "daily routine"},
    {timer::kTeamRoomWatchdog, "team room watchdog", "team battles"},
    {timer::kCorpsMembers, "corps members 34_20", "daily routine"},
    {timer::kBridalRoundEnd, "bridal chamber round end", "bridal chamber"},
    {timer::kWorldBossFight, "world boss fight loop", "world boss"},
    {timer::kChainRestart, "restart the activity chain", "session core"},
    {timer::kItemUse, "automatic item use", "items and equipment"},
    {timer::kLadderRecovery, "ladder durability recovery", "ladders"},
    {timer::kCopperExchange, "copper exchange", "daily rewards"},
    {timer::kJadeExchange, "jade exchange", "daily rewards"},
    {timer::kGiftCollection, "gift collection", "daily rewards"},
    {timer::kWorldBossWindowCheck, "world boss window check", "daily routine"},
    {timer::kTroopTraining, "troop training", "troop training"},
    {timer::kUnrivalledTrigger, "unrivalled campaign trigger", "daily routine"},
    {timer::kGeneralStarTrigger, "general star trigger", "daily routine"},
    {timer::kDemonTrigger, "demon invasion trigger", "daily routine"},
    {timer::kCorpsBoss, "corps boss", "corps"},
    {timer::kMysticRealm, "mystic realm", "ladders"},
    {timer::kRoyalChallenge, "royal challenge", "ladders"},
    {timer::kCopperDonation, "copper donation", "corps"},
    {timer::kEquipmentSeal, "20_17", "daily rewards"},
    {timer::kTroopDrill, "troop drill 46_3", "ladders"},
    {timer::kBeastCageEnd, "corps beast cage end", "corps"},
    {timer::kWorldConquest, "world conquest", "ladders"},
    {timer::kRestartAutomation, "start the automation again", "login"},
    {timer::kDemonStatus, "demon invasion status", "daily routine"},
    {timer::kStaminaPurchase, "stamina purchase", "daily rewards"},
    {timer::kCorpsGateHelp, "pass-the-gates help for corps members", "pass-the-gates"},
    {timer::kVigourBookkeeping, "vigour bookkeeping", "session core"},
    {timer::kSwornTimeEnd, "sworn brotherhood time end", "team battles"},
    {timer::kBeastDuel, "beast duel", "pass-the-gates"},
    {timer::kSpiritVisit, "spirit visit", "formations"},
    {timer::kSingleLaneTrigger, "single lane trigger", "daily routine"},
    {timer::kSwornBattle, "sworn battle 55_1", "team battles"},
    {timer::kLuckyDraw, "39_30 with 9057", "daily rewards"},
    {timer::kAutoSell, "automatic selling", "items and equipment"},
    {timer::kCrossArena, "cross-server arena", "ladders"},
    {timer::kCrossArenaBaoping, "cross-server arena 98_1", "ladders"},
    {timer::kReconnect, "reconnect", "login"},
};

// Jobs that keep their rhythm after a throw, with the delay of their usual
// re-arm. The item-use job sets its own (it depends on its last path).
constexpr std::pair<int32_t, int64_t> kRearmAfterThrow[] = {
    {timer::kChainWatcher, 100},    {timer::kGateTasks, 60000},        {timer::kItemUse, 10000},
    {timer::kGiftCollection, 5000}, {timer::kUnrivalledTrigger, 5000},
};

}  // namespace

TimerJobTable::TimerJobTable() {
    for (const JobRow& row : kJobRows) {
        jobs_[size_t(row.id)].name = row.name;
        jobs_[size_t(row.id)].owner = row.owner;
    }
    for (auto [id, delay] : kRearmAfterThrow) {
        jobs_[size_t(id)].rearmAfterThrow = [delay = delay] { return delay; };
    }
}

bool TimerJobTable::Register(int32_t timerId, TimerJobBody body) {
    if (timerId < 0 || timerId >= timer::kCount) return false;
    TimerJob& job = jobs_[size_t(timerId)];
    if (!job.name || job.body || !body) return false;
    job.body = std::move(body);
    return true;
}

bool TimerJobTable::SetRearmAfterThrow(int32_t timerId, std::function<int64_t()> delay) {
    if (timerId < 0 || timerId >= timer::kCount) return false;
    TimerJob& job = jobs_[size_t(timerId)];
    if (!job.name || !job.rearmAfterThrow) return false;
    job.rearmAfterThrow = std::move(delay);
    return true;
}

const TimerJob* TimerJobTable::Find(int32_t timerId) const {
    if (timerId < 0 || timerId >= timer::kCount) return nullptr;
    const TimerJob& job = jobs_[size_t(timerId)];
    return job.name ? &job : nullptr;
}

bool TimerJobTable::IsRegistered(int32_t timerId) const {
    const TimerJob* job = Find(timerId);
    return job && job->body;
}

}  // namespace wz3
