/*
 * Holds test answers newest first under one lock; Take returns the first match for a code and
 * spends one of its uses.
 */
#include "world/ScriptedAnswers.h"

namespace wz3::sim {

void ScriptedAnswers::Add(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_front(std::move(answer));
}

void ScriptedAnswers::Clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
}

std::optional<ScriptedAnswers::Answer> ScriptedAnswers::Take(int32_t module, int32_t action) {
    std::lock_guard lock(mutex_);
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->code.module != module || it->code.action != action) continue;
        Answer found = *it;
        // The returned copy keeps the count from before this use. A count of 0 or below never
        // reaches zero here, so that answer stays for good.
        if (it->times > 0 && --it->times == 0) answers_.erase(it);
        return found;
    }
    return std::nullopt;
}

}  // namespace wz3::sim
