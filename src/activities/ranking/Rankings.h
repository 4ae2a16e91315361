#pragma once

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

// Ranking lists (game module 28): keeps the last ranking page ("28_1") and
// the account's own place ("28_2") under "data", and fills the account's
// fight power ("myScore", status line 6) from the fight ranking asked for
// at login: the place first, then the page of ten that holds it.
class Rankings final : public Activity {
  public:
    static constexpr int kPageSize = 10;
    static constexpr const char* kLoginTag = "login";

    explicit Rankings(ActivityContext context);
    std::string_view Owner() const override { return owner::kRankings; }
    bool Register(const SessionTables& tables) override;

    void Handle(const RECVSTRCT& message);

  private:
    void OnOwnPlace(const RECVSTRCT& message);
    void OnPage(const RECVSTRCT& message);

    ActivityContext context_;
};

}  // namespace wz3
