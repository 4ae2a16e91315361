#pragma once

// The answers of the simulated world's control commands, shared by the game
// side and the web side: {"ok":true}, or {"ok":false,"error":why}.

#include <json/value.h>

#include <string>

namespace wz3::sim {

inline Json::Value Failed(const std::string& why) {
    Json::Value answer(Json::objectValue);
    answer["ok"] = false;
    answer["error"] = why;
    return answer;
}

inline Json::Value Done() {
    Json::Value answer(Json::objectValue);
    answer["ok"] = true;
    return answer;
}

}  // namespace wz3::sim
