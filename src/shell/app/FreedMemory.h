#pragma once

namespace wz3 {

// Hands the heap's free pages back to the system. The C library keeps what
// was freed for later allocations, in every thread's arena and between the
// blocks still in use, so that after a burst (a thousand log lines on every
// account, a large reply parsed on each) the program stays as large as at its
// peak. True when pages went back.
bool GiveFreedMemoryBack();

// Keeps the heap to kHeapArenas arenas for the whole process; call it before
// the first thread starts. The C library gives threads that allocate at the
// same time arenas of their own, up to eight a core, and what is freed in one
// arena serves only the threads that allocate there: a reply parsed on an I/O
// thread and freed on the pump leaves its pages held in the I/O thread's
// arena, and after a burst each arena keeps its own peak. A
// MALLOC_ARENA_MAX in the environment still has the last word.
void KeepHeapArenasFew();
constexpr int kHeapArenas = 2;

}  // namespace wz3
