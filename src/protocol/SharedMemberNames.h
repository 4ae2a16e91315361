#pragma once

#include <json/value.h>

#include <cstddef>

namespace wz3 {

// Member names held once for the whole process. Every account keeps the same
// replies in its document ("10_7", the friend and corps lists, the chat log),
// and the JSON reader gives each member of each of them a name of its own
// (an allocation of 32 bytes for "amount"); thousands of members on each of
// many accounts. Here each name is kept once and the objects refer to it.
//
// Rebuilds every object of `value` whose member names are not yet shared
// under shared ones: the members' values move into the rebuilt object, so a
// reference to a member taken before the call no longer holds; their own
// contents stay where they are. Names the pool does not take (longer than
// kMaxSharedNameBytes, holding a NUL, or once it holds kMaxSharedNames) stay
// the object's own.
void ShareMemberNames(Json::Value& value);

constexpr size_t kMaxSharedNameBytes = 64;
constexpr size_t kMaxSharedNames = 65536;

}  // namespace wz3
