#pragma once

#include <json/value.h>

#include <cstdint>
#include <utility>

#include "session/SessionRecords.h"

namespace wz3 {

class JsonReadWatch;

// A message body as the reply handlers read it: the parsed JSON and its
// "code" (a body that is a bare number is its own code; anything else that
// carries no "code" counts 0).
//
// A reply made from a message while it is being handled is watched: reads of
// members it lacks, or of the wrong kind, go to the protocol drift list. Its
// copies are not (they may outlive the message).
struct Reply {
    Json::Value json;
    int32_t code = 0;

    Reply() = default;
    explicit Reply(const RECVSTRCT& message);
    Reply(const Reply& other) : json(other.json), code(other.code) {}
    Reply(Reply&& other) noexcept : json(std::move(other.json)), code(other.code) {}
    Reply& operator=(const Reply& other);
    Reply& operator=(Reply&& other) noexcept;
    ~Reply();

    const Json::Value& Content() const;
    // A member of "content", null when absent.
    const Json::Value& Content(const char* member) const;
    bool HasCode() const;

  private:
    JsonReadWatch* watch_ = nullptr;
};

Reply ReadReply(const RECVSTRCT& message);

}  // namespace wz3
