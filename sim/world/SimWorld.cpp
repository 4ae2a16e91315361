/*
 * Builds the world. The game rules are generated on their own async thread while the per-server
 * event objects, which all share the base clock, and the built-in modules are set up. Every wallet
 * change the account book reports goes to the ledger under the current server day.
 */
#include "world/SimWorld.h"

#include <ctime>

#include "world/modules/Modules.h"

namespace wz3::sim {

SimWorld::SimWorld(Clock& base, SimWorldOptions options)
    : options_(options),
      clock_(base),
      rules_(std::async(std::launch::async, [scale = options.dataScale] {
                 return std::make_shared<const GameRules>(GameRules::Generated(scale));
             }).share()),
      sieges_(base),
      invasions_(base),
      palaces_(base),
      cityWars_(base),
      brideRaids_(base),
      bridalChambers_(base) {
    RegisterBuiltinModules(*this);
    accounts_.SetWalletWatcher([this](const SimAccount& after, const SimWallet& before) {
        // ledger_ is declared before accounts_, so it is destroyed after the account book whose
        // watcher writes to it. A day whose local time has tm_year -1 is recorded as "?".
        const std::tm local = clock_.base().LocalTime(std::time_t(clock_.NowMs() / 1000));
        char day[16] = "?";
        if (local.tm_year != -1) std::strftime(day, sizeof day, "%Y-%m-%d", &local);
        ledger_.Record(after.AccountText(), day, before, after.player.wallet);
    });
}

WorldPace SimWorld::pace() const {
    std::lock_guard lock(paceMutex_);
    return pace_;
}

void SimWorld::SetPace(WorldPace pace) {
    std::lock_guard lock(paceMutex_);
    pace_ = pace;
}

}  // namespace wz3::sim
