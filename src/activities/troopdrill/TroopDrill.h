#pragma once

#include <cstdint>
#include <string_view>

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"

namespace wz3 {

// The troop drill ("练兵"): every five minutes of the running day the
// account asks for its drill ("46_3").
class TroopDrill final : public Activity {
  public:
    static constexpr int64_t kPeriodMs = 300000;

    explicit TroopDrill(ActivityContext context) : context_(context) {}
    std::string_view Owner() const override { return owner::kLadders; }
    bool Register(const SessionTables& tables) override;

    // Timer 54.
    void DrillJob();

  private:
    ActivityContext context_;
};

}  // namespace wz3
