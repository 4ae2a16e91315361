#include "shell/app/FreedMemory.h"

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

}  // namespace wz3
