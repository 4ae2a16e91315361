#pragma once

#include <json/value.h>

#include "world/GameServer.h"

namespace wz3::sim {

// Carries out one scripting command given as JSON, for the control port and
// for script files alike. Every command has "op"; the answer has "ok" and,
// when it is false, "error". ControlCommandsHelp() lists them all.
Json::Value ExecuteControl(GameServer& server, const Json::Value& command);

// The commands with their answers, as wz3-sim --help and the README show them.
const char* ControlCommandsHelp();

}  // namespace wz3::sim
