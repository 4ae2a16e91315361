#include "world/modules/Modules.h"

namespace wz3::sim {

void RegisterBuiltinModules(SimWorld& world) {
    RegisterTimeModule(world);
}

}  // namespace wz3::sim
