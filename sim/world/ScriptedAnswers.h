#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "protocol/CommandCode.h"

namespace wz3::sim {

// Answers a test has put in place: "answer this code with that body". They
// come before the module handlers; the newest answer for a code wins, and
// one with a count is used that many times and then forgotten.
class ScriptedAnswers {
  public:
    struct Answer {
        CommandCode code;
        std::string body;
        int32_t result = 0;  // the reply's code
        int times = -1;      // -1: for good
    };

    void Add(Answer answer);
    void Clear();
    // The answer for a request of this code, if any (counts one use).
    std::optional<Answer> Take(int32_t module, int32_t action);

  private:
    std::mutex mutex_;
    std::deque<Answer> answers_;
};

}  // namespace wz3::sim
