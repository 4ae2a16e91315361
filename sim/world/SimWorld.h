#pragma once

#include <future>
#include <memory>
#include <mutex>
#include "protocol/Clock.h"

#include "world/AccountBook.h"
#include "world/BridalChamber.h"
#include "world/BrideRaid.h"
#include "world/GameRules.h"
#include "world/CityWar.h"
#include "world/Invasion.h"
#include "world/Palace.h"
#include "world/ModuleTable.h"
#include "world/Siege.h"
#include "world/TeamRooms.h"
#include "world/SimClock.h"
#include "world/WalletLedger.h"

namespace wz3::sim {

// How fast the world moves, so that a test world can be fast: the actions a
// battle report holds (the client pauses the game's action time per action
// after a fight), the seconds one round of the game's auto-battle takes and
// those of a round of the classic campaign's hang-up.
struct WorldPace {
    int32_t fightActions = 6;
    int32_t autoRoundSeconds = 60;
    int32_t classicRoundSeconds = 60;
};

struct SimWorldOptions {
    // The scale of the generated game data set the world plays by; the
    // client must load the data set of the same scale.
    double dataScale = 0.001;
};

// The simulated game world: its clock and the module handlers that answer
// requests. Later modules (login, dungeons, tasks...) keep their state here
// or in objects their registration creates. Handlers run one at a time, so
// the world needs no locks of its own.
class SimWorld {
  public:
    explicit SimWorld(Clock& base, SimWorldOptions options = {});

    SimClock& clock() { return clock_; }
    ModuleTable& modules() { return modules_; }
    AccountBook& accounts() { return accounts_; }
    // The evening siege of each game server.
    Sieges& sieges() { return sieges_; }
    // What each account gained and spent, by server day.
    WalletLedger& ledger() { return ledger_; }
    // The demon invasion of each game server.
    Invasions& invasions() { return invasions_; }
    // The palace contest of each game server.
    Palaces& palaces() { return palaces_; }
    // The corps city war of each game server.
    CityWars& cityWars() { return cityWars_; }
    // The bride raid of each game server.
    BrideRaids& brideRaids() { return brideRaids_; }
    // The bridal chamber brawl of each game server.
    BridalChambers& bridalChambers() { return bridalChambers_; }
    // The team rooms of every server and what was fought in them.
    TeamRooms& teamRooms() { return teamRooms_; }
    // The data set is made on a thread of its own, so that a large one does
    // not hold up the start; the first use waits for it.
    const GameRules& rules() const { return *rules_.get(); }
    double dataScale() const { return options_.dataScale; }
    // Read and set from the control port's thread as well.
    WorldPace pace() const;
    void SetPace(WorldPace pace);

    // A client connection closed (on the world strand).
    void ConnectionClosed(uint32_t connection) { accounts_.ConnectionClosed(connection); }

  private:
    SimWorldOptions options_;
    SimClock clock_;
    std::shared_future<std::shared_ptr<const GameRules>> rules_;
    mutable std::mutex paceMutex_;
    WorldPace pace_;
    ModuleTable modules_;
    WalletLedger ledger_;
    AccountBook accounts_;
    Sieges sieges_;
    Invasions invasions_;
    Palaces palaces_;
    CityWars cityWars_;
    BrideRaids brideRaids_;
    BridalChambers bridalChambers_;
    TeamRooms teamRooms_;
};

}  // namespace wz3::sim
