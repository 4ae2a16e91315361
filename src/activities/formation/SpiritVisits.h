#pragma once

#include <cstdint>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The daily spirit visits ("元神修行", "other"."Bjys"): the first request asks
// for the spirits' state, each reply visits the next spirit until the day's
// count ("other"."Bjys_count") is reached.
class SpiritVisits {
  public:
    static constexpr int kLevelNeeded = 80;
    static constexpr int64_t kRetryMs = 10000;
    static constexpr int64_t kVisitDelayMs = 1000;

    explicit SpiritVisits(ActivityContext context) : context_(context) {}

    // Timer 64.
    void Run();
    // Reply 21_37.
    void OnVisit(const RECVSTRCT& message);

  private:
    // The server clock as the number YYYYMMDDhhmmss.
    int64_t NowStamp() const;

    ActivityContext context_;
};

}  // namespace wz3
