/*
 * Defines the per-thread pointer to the innermost installed watch.
 */
#include "protocol/JsonReadWatch.h"

namespace wz3 {

thread_local JsonReadWatch* JsonReadWatch::current_ = nullptr;

}  // namespace wz3
