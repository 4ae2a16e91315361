#pragma once

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "world/AccountBook.h"
#include "world/ModuleTable.h"

namespace wz3::sim {

class SimWorld;

// {"code": code} and {"code": code, "content": content}, as the game answers.
std::string CodeReply(int32_t code);
std::string ContentReply(const Json::Value& content);

// Answers a request of a logged-in player: `answer` builds the reply from a
// copy of the account held by the request's connection, so it may look at
// the other accounts. A connection that has not logged in gets no answer, as
// from the real game.
void AnswerPlayer(SimWorld& world, const SimRequest& request, SimReplier& replier,
                  const std::function<std::string(const SimAccount&)>& answer);

// The characters of a server, strongest first (the fight ranking); accounts
// without a character are left out.
std::vector<SimAccount> ServerRanking(SimWorld& world, const std::string& server);
// One ranking entry: "id", "name", "level", "score" (fight power), "rank",
// "corpsName".
Json::Value RankEntry(const SimAccount& account, int rank);

}  // namespace wz3::sim
