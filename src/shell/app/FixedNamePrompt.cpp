/*
 * Answers each session's name question with the fixed name once, then with nothing; an empty name
 * never answers.
 */
#include "shell/app/FixedNamePrompt.h"

namespace wz3 {

std::optional<std::string> FixedNamePrompt::AskCharacterName(uint32_t sessionId,
                                                             const std::string&) {
    if (name_.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!asked_.insert(sessionId).second) return std::nullopt;
    return name_;
}

}  // namespace wz3
