/*
 * Owns the bag, strengthening and treasures and wires their timer jobs, module handlers and the
 * day-start hook into the session tables. The spare-weapon callback is passed on to the bag.
 */
#include "activities/items/ItemsGroup.h"

#include "session/SessionEvents.h"
#include "session/SessionHooks.h"

namespace wz3 {

ItemsGroup::ItemsGroup(ActivityContext context, std::function<void()> equipSpareWeapons)
    : bag_(context, std::move(equipSpareWeapons)), strengthening_(context), treasures_(context) {}

// Every registration runs even after one fails; the day-start subscription is not counted in the
// result.
bool ItemsGroup::Register(const SessionTables& tables) {
    bool ok = tables.Job(timer::kItemUse, [this](const std::string&) { bag_.AutoUse(); });
    ok &= tables.Job(timer::kAutoSell, [this](const std::string&) { bag_.AutoSell(); });
    ok &= tables.Job(timer::kStrengthening, [this](const std::string&) { strengthening_.Step(); });
    ok &= tables.Job(timer::kEquipmentSeal, [this](const std::string&) { strengthening_.Seal(); });
    ok &= tables.Module(module::kItemUse, [this](const RECVSTRCT& m) { bag_.Handle(m); });
    ok &= tables.Module(module::kStrengthening,
                        [this](const RECVSTRCT& m) { strengthening_.Handle(m); });
    ok &= tables.Module(module::kJars, [this](const RECVSTRCT& m) { treasures_.Handle(m); });
    tables.Hooks().Subscribe<DayRequestsQueuing>([this] { treasures_.TidyUp(); });
    return ok;
}

}  // namespace wz3
