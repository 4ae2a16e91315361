#pragma once

#include <string_view>

namespace wz3 {

// The kind of a task by the first letter of its id: "M" "主线", "B" "支线",
// "E" "日常", "F" "闯关", "V" "VIP", anything else "未知".
const char* TaskKindName(std::string_view taskId);

}  // namespace wz3
