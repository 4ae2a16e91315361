#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wz3 {

// The player state is the "10_7" reply as the server sent it, kept in the
// account document under "data"."10_7" and amended in place. These accessors
// fix the paths into it in one place.

// The node of a player field by number (the table of fields below "content",
// 34 = "myScore" at the top of the document, any other number = "err"). A
// missing node is created as null, so callers may assign to it.
Json::Value& PlayerField(Json::Value& document, int index);
// The same node for reading: null when missing, and the document is left as it is.
const Json::Value& PlayerFieldValue(const Json::Value& document, int index);

// A whole section by number (1 "items" ... 12 "treasures"; 7 is the dungeon
// progress "data"."22_1"."battles"; any other number is the document itself).
Json::Value& PlayerSection(Json::Value& document, int index);

// Field 1, the character name, as text ("" before the first "10_7").
std::string PlayerName(const Json::Value& document);

// Where a status line gets the experience a level needs: the game's level
// table, which the game data fills in.
class LevelTable {
  public:
    virtual ~LevelTable() = default;
    virtual int32_t LevelExp(int32_t level) const = 0;
};

constexpr int kStatusLineCount = 8;

// "正在登录", "已登录", "挂机中", or "未登录" for any other login state.
const char* LoginStateText(int loginState);

// Line `line` (0..7) of the status block of an account.
std::string StatusLine(int line, const Json::Value& document, int loginState, int currentActivity,
                       const LevelTable* levels);
std::array<std::string, kStatusLineCount> StatusLines(const Json::Value& document, int loginState,
                                                      int currentActivity,
                                                      const LevelTable* levels);

// The status lines that show player field `index`, in the order they are
// rewritten (none for fields no line shows).
std::vector<int> StatusLinesShowing(int index);

}  // namespace wz3
