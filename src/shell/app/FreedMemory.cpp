#include "shell/app/FreedMemory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wz3 {

bool GiveFreedMemoryBack() {
#if defined(__GLIBC__)
    // Beyond the top of each arena, trim also gives back the whole free pages
    // between blocks in use.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void KeepHeapArenasFew() {
#if defined(__GLIBC__)
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kHeapArenas);
#endif
}

}  // namespace wz3
