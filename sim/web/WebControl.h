#pragma once

#include <json/value.h>

#include <optional>

#include "web/WebServer.h"

namespace wz3::sim {

// The web side's control commands (the control port and script files pass
// them here first). Nothing when the command is not one of them.
//
//   {"op":"publishData","version":"2002"}    -> "version" (empty: the next number)
//   {"op":"publishMain","version":"1002"}    -> "version"
//   {"op":"publishProgram","version":2014101301,"file":"path","signature":"good",
//    "hosted":true}                         (signature "good", "bad" or "none")
//   {"op":"publishPeer", ...the same}       the codec peer
//   {"op":"announce","text":"..."}          the version page's announcement
//   {"op":"failDownloads","what":"data","mode":"stall","count":1}
//                                           (what: main, data, program, peer or
//                                            absent for any; mode: error, cut, stall)
//   {"op":"clearFaults"}
//   {"op":"webRequests","path":"/js/"}      -> "requests":["GET /js/resource.js?time=1"]
//   {"op":"clearWebRequests"}
//   {"op":"web"}                            -> "port", "signingKey", "content", "maker"
std::optional<Json::Value> ExecuteWebControl(WebServer& web, const Json::Value& command);

// The web side's control commands, for wz3-sim --help.
const char* WebControlCommandsHelp();

}  // namespace wz3::sim
