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
//   {"op":"addAccount","username":"u","server":"s1","key":"...","time":"...",
//    "role":true,"name":"赵云","level":30}           -> "info" (the login record;
//                                       a key and time are made when not given)
//   {"op":"setKey","username":"u","server":"s1","key":"..."}  -> "info" (the old key
//                                       is refused from now on; made when not given)
//   {"op":"loginRecord","username":"u","server":"s1"}         -> "info"
//   {"op":"reserveName","name":"..."}               (that character name counts as taken)
//   {"op":"accounts"}   -> "accounts":[{"username","server","role","name","level","online"}]
//   {"op":"pace","fightActions":6,"autoRoundSeconds":60}  -> "pace" (members left out keep
//                                       their value): how fast battles and auto-battles go
//   {"op":"player","username":"u","server":"s1"}  -> "player":{"level","exp","stamina",
//                                       "silver","items","heroes","tasks","offered","cleared"}
//   {"op":"setPlayer","username":"u","server":"s1","stamina":n,"silver":n,"gold":n,"level":n,
//    "failPlacements":n,"loseFights":n} -> "player" (members left out stay as they are;
//                                       "loseFights": the next n dungeon fights are lost)
//   {"op":"offerTask","username":"u","server":"s1","taskId":"F0001"}  -> "player" (the task
//                                       is on offer, for the client to accept)
//   {"op":"completeTask","username":"u","server":"s1","taskId":"F0001"} -> "player" (an
//                                       accepted task completes; "9_-1" tells the client)
Json::Value ExecuteControl(GameServer& server, const Json::Value& command);

}  // namespace wz3::sim
