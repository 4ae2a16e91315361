#pragma once

#include <string_view>

#include "activities/common/ActivityContext.h"
#include "activities/palace/CorpsCityWar.h"
#include "activities/palace/PalaceContest.h"
#include "session/Activity.h"
#include "session/Owners.h"

namespace wz3 {

class Formations;

// The two evening contests between sides, one group on the seam: the palace
// contest (module 37, timer 20) and the corps city war (module 61, timer 13).
class PalaceAndCityWar final : public Activity {
  public:
    PalaceAndCityWar(ActivityContext context, Formations& formations)
        : palace_(context, formations), cityWar_(context, formations) {}
    std::string_view Owner() const override { return owner::kPalaceAndCityWar; }
    bool Register(const SessionTables& tables) override {
        const bool palace = palace_.Register(tables);
        return cityWar_.Register(tables) && palace;
    }

    PalaceContest& Palace() { return palace_; }
    CorpsCityWar& CityWar() { return cityWar_; }

  private:
    PalaceContest palace_;
    CorpsCityWar cityWar_;
};

}  // namespace wz3
