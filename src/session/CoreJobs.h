#pragma once

#include <cstdint>

#include "session/Activity.h"
#include "session/Owners.h"

namespace wz3 {

class ActivityHost;

// The timer jobs that belong to the session itself: the stamina and vigour
// bookkeeping (7, 61), the activity chain watcher (8) and the chain restart
// after a day rollover (38).
class CoreJobs final : public Activity {
  public:
    static constexpr int64_t kStaminaPeriodMs = 1800000;
    static constexpr int64_t kWatchPeriodMs = 100;
    static constexpr int kStaminaGain = 5;
    static constexpr int kVigourGain = 10;

    explicit CoreJobs(ActivityHost& host) : host_(host) {}
    std::string_view Owner() const override { return owner::kSessionCore; }
    bool Register(const SessionTables& tables) override;

    void StaminaBookkeeping();
    void VigourBookkeeping();
    void ChainRestart();

  private:
    ActivityHost& host_;
};

}  // namespace wz3
