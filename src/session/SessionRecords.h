#pragma once

#include <cstdint>
#include <string>

namespace wz3 {

// A request record. In the pending list `dueTick` is the tick at or after
// which it may be sent; in the awaiting list, the tick at which it was handed
// to the bridge.
struct SENDSTRCT {
    int32_t action = 0;
    int32_t module = 0;
    std::string body;  // JSON text, UTF-8
    std::string tag;   // chosen by the requester, comes back with the reply
    int64_t dueTick = 0;
};

// A received message, with the body and tag of the request it answers (empty
// when it answers none, or the request was forgotten).
struct RECVSTRCT {
    int32_t code = 0;
    double seq = 0.0;
    int32_t action = 0;
    int32_t module = 0;
    std::string body;
    std::string requestBody;
    std::string requestTag;
    int32_t receivedAt = 0;  // server clock in seconds when it was queued
};

// One armed job of the timer list: the job number, when it becomes due, and
// the text handed to it.
struct TIMESTRCT {
    int32_t timerId = 0;
    int64_t dueTick = 0;
    std::string param;
};

}  // namespace wz3
