/*
 * Builds the fixed job table of the timer list and guards who may fill it. Two constant tables
 * declare each job's name and owner and, for a few jobs, a default re-arm delay after a throw; the
 * constructor copies them into an array indexed by id. Register and SetRearmAfterThrow later fill
 * in bodies or replace delays, each only for a declared id and only after the ownership check,
 * while Find and IsRegistered read the result.
 */
#include "session/TimerJobTable.h"

#include "session/Owners.h"

namespace wz3 {

namespace {

// One declared job: its timer id, a readable name, and the owner whose part must register its
// body.
struct JobRow {
    int32_t id;
    // Copied into the table as the marker that the id carries a job; an id with no row keeps a
    // null name.
    const char* name;
    // A view, so the table keeps pointing at the owner constant's own characters.
    std::string_view owner;
};

// Every job of the timer list, with the part of the program that registers its
// body: this is where a job's owner is declared (docs/architecture.md shows
// the same table). The session core registers its own; the others arrive with
// their activity classes.
constexpr JobRow kJobRows[] = {
    {timer::kCharacterName, "ask for a character name", owner::kLogin},
    {timer::kDisconnect, "disconnect and logout", owner::kLogin},
    {timer::kTaskDriver, "task driver", owner::kTasks},
    {timer::kWorldBossTrigger, "world boss trigger", owner::kDailyRoutine},
    {timer::kWorldBossFlagged, "world boss 32_4 once flagged", owner::kWorldBoss},
    {timer::kDayRollover, "day rollover", owner::kDailyRoutine},
    {timer::kDungeonDriver, "dungeon driver", owner::kDungeons},
    {timer::kStaminaBookkeeping, "stamina bookkeeping", owner::kSessionCore},
    {timer::kChainWatcher, "activity chain watcher", owner::kSessionCore},
    {timer::kPalaceSignUp, "palace contest sign-up", owner::kDailyRoutine},
    {timer::kWorldBossEnd, "world boss end", owner::kWorldBoss},
    {timer::kPalaceTrigger, "palace contest trigger", owner::kDailyRoutine},
    {timer::kCityWarTrigger, "corps city war trigger", owner::kDailyRoutine},
    {timer::kCityWarEnd, "corps city war end", owner::kPalaceAndCityWar},
    {timer::kBridalChamberTrigger, "bridal chamber trigger", owner::kDailyRoutine},
    {timer::kBridalEnterReset, "bridal chamber entry count reset",
     owner::kBrideRaidAndBridalChamber},
    {timer::kBrideRaidTrigger, "bride raid trigger", owner::kDailyRoutine},
    {timer::kStrengthening, "equipment strengthening", owner::kItems},
    {timer::kPalacePoll, "palace contest poll", owner::kPalaceAndCityWar},
    {timer::kDailyRewards, "daily rewards", owner::kDailyRewards},
    {timer::kLoginWatchdog, "login watchdog", owner::kLogin},
    {timer::kStartAfterLogin, "start the automation after login", owner::kLogin},
    {timer::kMoneyTreeDew, "holy dew 11_29", owner::kDailyRewards},
    {timer::kSwornRoom, "sworn brotherhood battle room", owner::kTeamBattles},
    {timer::kTeamInvitations, "team invitations", owner::kTeamBattles},
    {timer::kGateHelpRecords, "pass-the-gates help records", owner::kPassTheGates},
    {timer::kDragonHallLadder, "dragon hall ladder", owner::kLadders},
    {timer::kGateTasks, "pass-the-gates tasks", owner::kPassTheGates},
    {timer::kMorningRefresh, "morning refresh", owner::kDailyRoutine},
    {timer::kTeamRoomWatchdog, "team room watchdog", owner::kTeamBattles},
    {timer::kCorpsMembers, "corps members 34_20", owner::kDailyRoutine},
    {timer::kBridalRoundEnd, "bridal chamber round end", owner::kBrideRaidAndBridalChamber},
    {timer::kWorldBossFight, "world boss fight loop", owner::kWorldBoss},
    {timer::kChainRestart, "restart the activity chain", owner::kSessionCore},
    {timer::kItemUse, "automatic item use", owner::kItems},
    {timer::kLadderRecovery, "ladder durability recovery", owner::kLadders},
    {timer::kCopperExchange, "copper exchange", owner::kDailyRewards},
    {timer::kJadeExchange, "jade exchange", owner::kDailyRewards},
    {timer::kGiftCollection, "gift collection", owner::kDailyRewards},
    {timer::kWorldBossWindowCheck, "world boss window check", owner::kDailyRoutine},
    {timer::kTroopTraining, "troop training", owner::kTroopTraining},
    {timer::kUnrivalledTrigger, "unrivalled campaign trigger", owner::kDailyRoutine},
    {timer::kGeneralStarTrigger, "general star trigger", owner::kDailyRoutine},
    {timer::kDemonTrigger, "demon invasion trigger", owner::kDailyRoutine},
    {timer::kCorpsBoss, "corps boss", owner::kCorps},
    {timer::kMysticRealm, "mystic realm", owner::kLadders},
    {timer::kRoyalChallenge, "royal challenge", owner::kLadders},
    {timer::kCopperDonation, "copper donation", owner::kCorps},
    {timer::kEquipmentSeal, "equipment sealing 20_17", owner::kItems},
    {timer::kTroopDrill, "troop drill 46_3", owner::kLadders},
    {timer::kBeastCageEnd, "corps beast cage end", owner::kCorps},
    {timer::kWorldConquest, "world conquest", owner::kLadders},
    {timer::kRestartAutomation, "start the automation again", owner::kLogin},
    {timer::kDemonStatus, "demon invasion status", owner::kDailyRoutine},
    {timer::kStaminaPurchase, "stamina purchase", owner::kDailyRewards},
    {timer::kCorpsGateHelp, "pass-the-gates help for corps members", owner::kPassTheGates},
    {timer::kVigourBookkeeping, "vigour bookkeeping", owner::kSessionCore},
    {timer::kSwornTimeEnd, "sworn brotherhood time end", owner::kTeamBattles},
    {timer::kBeastDuel, "beast duel", owner::kPassTheGates},
    {timer::kSpiritVisit, "spirit visit", owner::kFormations},
    {timer::kSingleLaneTrigger, "single lane trigger", owner::kDailyRoutine},
    {timer::kSwornBattle, "sworn battle 55_1", owner::kTeamBattles},
    {timer::kLuckyDraw, "39_30 with 9057", owner::kDailyRewards},
    {timer::kAutoSell, "automatic selling", owner::kItems},
    {timer::kCrossArena, "cross-server arena", owner::kLadders},
    {timer::kCrossArenaBaoping, "cross-server arena 98_1", owner::kLadders},
    {timer::kReconnect, "reconnect", owner::kLogin},
};

// Jobs that keep their rhythm after a throw, with the delay of their usual
// re-arm. The item-use job sets its own (it depends on its last path).
constexpr std::pair<int32_t, int64_t> kRearmAfterThrow[] = {
    {timer::kChainWatcher, 100},    {timer::kGateTasks, 60000},        {timer::kItemUse, 10000},
    {timer::kGiftCollection, 5000}, {timer::kUnrivalledTrigger, 5000},
};

}  // namespace

// The array starts with empty rows. Only ids listed in kJobRows get a name and owner, so an id
// without a row stays nameless and Find returns null for it.
TimerJobTable::TimerJobTable() {
    for (const JobRow& row : kJobRows) {
        jobs_[size_t(row.id)].name = row.name;
        jobs_[size_t(row.id)].owner = row.owner;
    }
    // Runs after the names are set. Each listed id gets a function returning its fixed delay, for
    // example 100 for the chain watcher and 60000 for the pass-the-gates tasks.
    for (auto [id, delay] : kRearmAfterThrow) {
        // The init-capture copies the structured binding, which a lambda cannot capture directly
        // in C++17.
        jobs_[size_t(id)].rearmAfterThrow = [delay = delay] { return delay; };
    }
}

bool TimerJobTable::Register(int32_t timerId, TimerJobBody body, std::string_view owner) {
    // The range check comes first, so the size_t index below stays inside the array; -1 or 72
    // return false.
    if (timerId < 0 || timerId >= timer::kCount) return false;
    TimerJob& job = jobs_[size_t(timerId)];
    // Refused when the id has no job, a body is already set (a second registration never replaces
    // the first), the new body is empty, or the ownership check fails.
    if (!job.name || job.body || !body || !MayRegister(owner, job.owner)) return false;
    job.body = std::move(body);
    return true;
}

bool TimerJobTable::SetRearmAfterThrow(int32_t timerId, std::function<int64_t()> delay,
                                       std::string_view owner) {
    if (timerId < 0 || timerId >= timer::kCount) return false;
    TimerJob& job = jobs_[size_t(timerId)];
    // Only a job that already has a default re-arm from kRearmAfterThrow may have it replaced;
    // that default is what lets the item-use job install its own. Any other job is refused, so
    // this call never gives a job a re-arm it did not have.
    if (!job.name || !job.rearmAfterThrow || !MayRegister(owner, job.owner)) return false;
    // An empty delay is accepted here, but afterwards every later call for this id is refused,
    // because the check above needs a non-empty re-arm.
    job.rearmAfterThrow = std::move(delay);
    return true;
}

const TimerJob* TimerJobTable::Find(int32_t timerId) const {
    if (timerId < 0 || timerId >= timer::kCount) return nullptr;
    const TimerJob& job = jobs_[size_t(timerId)];
    // A null name counts as absent, so callers see the same null for an unknown id and for an id
    // with no job.
    return job.name ? &job : nullptr;
}

bool TimerJobTable::IsRegistered(int32_t timerId) const {
    const TimerJob* job = Find(timerId);
    // False for a declared job until its owner has registered a body.
    return job && job->body;
}

}  // namespace wz3
