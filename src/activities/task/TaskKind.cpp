/*
 * Maps a task id's first letter to the kind name used in log lines; an empty id takes the default,
 * "未知".
 */
#include "activities/task/TaskKind.h"

namespace wz3 {

const char* TaskKindName(std::string_view taskId) {
    switch (taskId.empty() ? '\0' : taskId.front()) {
        case 'M':
            return "主线";
        case 'B':
            return "支线";
        case 'E':
            return "日常";
        case 'F':
            return "闯关";
        case 'V':
            return "VIP";
        default:
            return "未知";
    }
}

}  // namespace wz3
