/*
 * Keeps one handler per module in a map, where a later Register for the same module replaces the
 * earlier one, plus a list of world ticks that RunWorldTicks calls in the order they were added.
 */
#include "world/ModuleTable.h"

namespace wz3::sim {

void ModuleTable::Register(int32_t module, ModuleHandler handler) {
    handlers_[module] = std::move(handler);
}

const ModuleHandler* ModuleTable::Find(int32_t module) const {
    auto it = handlers_.find(module);
    return it == handlers_.end() ? nullptr : &it->second;
}

void ModuleTable::AddWorldTick(ModuleHandler tick) {
    ticks_.push_back(std::move(tick));
}

void ModuleTable::RunWorldTicks(const SimRequest& request, SimReplier& replier) const {
    for (const ModuleHandler& tick : ticks_) tick(request, replier);
}

}  // namespace wz3::sim
