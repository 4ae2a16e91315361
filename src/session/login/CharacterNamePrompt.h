#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wz3 {

// Asks the user for a character name: the window shows the dialog
// "设置玩家昵称" (label "输入昵称:", button "确定"; an empty or all-blank name
// is answered "请先输入昵称！" and the dialog stays open); headless mode takes
// the name from its options or a setting. Called on the session's pump and
// may block it until answered (the session lets go of its document
// meanwhile).
class CharacterNamePrompt {
  public:
    virtual ~CharacterNamePrompt() = default;
    // The name as entered (the session trims it), or nothing when the user
    // cancelled or no name is known.
    virtual std::optional<std::string> AskCharacterName(uint32_t sessionId,
                                                        const std::string& displayName) = 0;
};

// The window's account list marks the accounts whose automation runs. Called
// on the session's pump or the window thread; an implementation hands the
// change to its own thread.
class RunningMarks {
  public:
    virtual ~RunningMarks() = default;
    virtual void SetRunningMark(uint32_t sessionId, bool running) = 0;
};

}  // namespace wz3
