#pragma once

#include <json/value.h>

#include <cstdint>

#include "session/SessionRecords.h"

namespace wz3 {

// A message body as the reply handlers read it: the parsed JSON and its
// "code" (a body that is a bare number is its own code; anything else that
// carries no "code" counts 0).
struct Reply {
    Json::Value json;
    int32_t code = 0;

    const Json::Value& Content() const;
    // A member of "content", null when absent.
    const Json::Value& Content(const char* member) const;
    bool HasCode() const;
};

Reply ReadReply(const RECVSTRCT& message);

}  // namespace wz3
