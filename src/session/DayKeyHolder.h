#pragma once

#include <string>

namespace wz3 {

// Where a session keeps the key its day statistics are filed under
// ("%Y-%m-%d" of the server's day): what the calendar needs of its session
// besides ActivityHost, to move the key on when the day changes.
class DayKeyHolder {
  public:
    virtual ~DayKeyHolder() = default;
    virtual void SetDayKey(std::string key) = 0;
};

}  // namespace wz3
