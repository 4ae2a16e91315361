#pragma once

#include "activities/common/ActivityContext.h"
#include "session/Activity.h"
#include "session/Owners.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The lists of the ranking page, in the order of its buttons.
enum class RankingList { Level, Fight, Corps, Guard, KillHero, DemonMerit, Vip, Artifact };

// Ranking lists (game modules 28 and 66): keeps the last ranking page
// ("28_1"), the account's own place ("28_2") and the artifact ranking
// ("66_5") under "data" (the demon merit "68_4" and the VIP "24_6" replies
// are kept by their own groups), queues the page's requests, and fills the
// account's fight power ("myScore", status line 6) from the fight ranking
// asked for at login: the place first, then the page of ten that holds it.
class Rankings final : public Activity {
  public:
    static constexpr int kPageSize = 10;
    static constexpr const char* kLoginTag = "login";

    explicit Rankings(ActivityContext context);
    std::string_view Owner() const override { return owner::kRankings; }
    bool Register(const SessionTables& tables) override;

    void Handle(const RECVSTRCT& message);
    void HandleRankingData(const RECVSTRCT& message);

    // The page's buttons: queues the request(s) of one page (from 0) of a
    // list. False, queuing nothing, while the account is not logged in.
    bool RequestRanking(RankingList list, int32_t page);

  private:
    void OnOwnPlace(const RECVSTRCT& message);
    void OnPage(const RECVSTRCT& message);

    ActivityContext context_;
};

}  // namespace wz3
