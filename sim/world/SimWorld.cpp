#include "world/SimWorld.h"

#include "world/modules/Modules.h"

namespace wz3::sim {

SimWorld::SimWorld(Clock& base) : clock_(base) {
    RegisterBuiltinModules(*this);
}

}  // namespace wz3::sim
