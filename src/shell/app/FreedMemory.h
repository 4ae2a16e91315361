#pragma once

namespace wz3 {

// Hands the heap's free pages back to the system. The C library keeps what
// was freed for later allocations, in every thread's arena and between the
// blocks still in use, so that after a burst (a thousand log lines on every
// account, a large reply parsed on each) the program stays as large as at its
// peak. True when pages went back.
bool GiveFreedMemoryBack();

}  // namespace wz3
