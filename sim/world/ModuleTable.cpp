#include "world/ModuleTable.h"

namespace wz3::sim {

void ModuleTable::Register(int32_t module, ModuleHandler handler) {
    handlers_[module] = std::move(handler);
}

const ModuleHandler* ModuleTable::Find(int32_t module) const {
    auto it = handlers_.find(module);
    return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace wz3::sim
