#pragma once

namespace wz3::sim {

class SimWorld;

// Each module of the game world registers its handler here; a module lives
// in a file of its own beside this one.
void RegisterBuiltinModules(SimWorld& world);

void RegisterTimeModule(SimWorld& world);

}  // namespace wz3::sim
