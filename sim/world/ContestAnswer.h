#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/WireMessage.h"

namespace wz3::sim {

class SimReplier;

// What a request to an evening contest between sides answers: a code with
// its content, or a bare text ("0"), and the pushes owed to the requester
// since its last request.
struct ContestAnswer {
    int32_t code = 0;
    Json::Value content;
    std::string text;  // non-empty: the reply is this text alone
    std::vector<WireMessage> before;
};

// A refusal with its code alone.
ContestAnswer ContestCode(int32_t code);
// A server time as the game writes it: {"time": ms}.
Json::Value ServerTimeValue(int64_t ms);

// Sends the owed pushes, then the reply.
void SendContestAnswer(SimReplier& replier, const ContestAnswer& answer);

}  // namespace wz3::sim
