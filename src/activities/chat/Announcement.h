#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace wz3 {

class GameConfig;
class RewardText;

// A system announcement's text: the game's chat template ("chat.Post") with
// its placeholders filled from the announcement's "content". The template is
// read once from left to right and each placeholder is replaced where it
// stands, so a player name that happens to look like a placeholder stays
// text. A placeholder whose data is missing becomes empty text; anything
// that only looks like one is kept. The rewards named belong to other
// players: they are rendered, never applied.
std::string FillAnnouncement(std::string_view templateText, const Json::Value& content,
                             const GameConfig& config, RewardText& rewards);

}  // namespace wz3
