#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "session/login/CharacterNamePrompt.h"

namespace wz3 {

// Headless mode's answer to "设置玩家昵称": the name given on the command
// line. Each account is offered it once: a name the server refuses as taken
// would be refused again, so a second question gets no answer and the
// session only logs that a name is needed.
class FixedNamePrompt final : public CharacterNamePrompt {
  public:
    explicit FixedNamePrompt(std::string name) : name_(std::move(name)) {}

    std::optional<std::string> AskCharacterName(uint32_t sessionId,
                                                const std::string& displayName) override;

  private:
    const std::string name_;
    std::mutex mutex_;
    std::set<uint32_t> asked_;
};

}  // namespace wz3
