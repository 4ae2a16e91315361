#include "world/SimWorld.h"

#include "world/modules/Modules.h"

namespace wz3::sim {

SimWorld::SimWorld(Clock& base, SimWorldOptions options)
    : options_(options),
      clock_(base),
      rules_(std::async(std::launch::async, [scale = options.dataScale] {
                 return std::make_shared<const GameRules>(GameRules::Generated(scale));
             }).share()),
      sieges_(base) {
    RegisterBuiltinModules(*this);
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
