#pragma once

#include <json/value.h>

#include "world/GameServer.h"

namespace wz3::sim {

// Carries out one scripting command given as JSON, for the control port and
// for script files alike. Every command has "op"; the answer has "ok" and,
// when it is false, "error".
//
//   {"op":"answer","code":"22_1","body":{...} or "text","result":0,"times":-1}
//   {"op":"clearAnswers"}
//   {"op":"push","code":"32_-2","body":...,"result":0,"connection":0}
//   {"op":"pushTime","connection":0}
//   {"op":"drop","connection":0}                    (0: every connection)
//   {"op":"connections"}                            -> "connections":[ids]
//   {"op":"requests","code":"0_2"}                  -> "requests":[{...}]
//   {"op":"waitRequests","code":"0_2","count":1,"timeoutMs":5000}
//   {"op":"setTime","local":"2026-01-01 20:00:00"} or {"op":"setTime","ms":...}
//   {"op":"time"}                                   -> "ms"
Json::Value ExecuteControl(GameServer& server, const Json::Value& command);

}  // namespace wz3::sim
