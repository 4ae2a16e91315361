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

// What a request that changes the player answers: the reply (with its code
// for the envelope), and pushes sent on the same connection after it.
struct PlayerChange {
    std::string reply;
    int32_t code = 0;
    std::vector<WireMessage> pushes;
};

// Changes the account held by the request's connection under the book's
// lock and sends what `change` filled in; no answer for a connection that has
// not logged in.
void ChangePlayer(SimWorld& world, const SimRequest& request, SimReplier& replier,
                  const std::function<void(SimAccount&, PlayerChange&)>& change);
// {"code": code} with `code` also as the envelope's code.
void Refuse(PlayerChange& out, int32_t code);
void Answer(PlayerChange& out, const Json::Value& content);

// The characters of a server, strongest first (the fight ranking); accounts
// without a character are left out.
std::vector<SimAccount> ServerRanking(SimWorld& world, const std::string& server);
// One ranking entry: "id", "name", "level", "score" (fight power), "rank",
// "corpsName", "country" {"name"}.
Json::Value RankEntry(const SimAccount& account, int rank);

}  // namespace wz3::sim
