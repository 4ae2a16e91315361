#pragma once

#include <cstdint>
#include <string>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The tavern ("酒馆", game module 41): a series of drinks, each of up to three
// rounds against the house, driven one reply at a time; and the recruiting
// reply, after which the starter heroes of a young account are put into the
// lineup.
class Tavern {
  public:
    static constexpr int kRounds = 3;
    static constexpr int64_t kRoundDelayMs = 10;
    static constexpr int64_t kOneClickDelayMs = 100;
    static constexpr int kStarterLevelLimit = 25;

    explicit Tavern(ActivityContext context) : context_(context) {}

    // Starts `count` drinks ("一键对酒" when `oneClick`: each of them ten).
    void StartDrinking(int count, bool oneClick);
    void Handle(const RECVSTRCT& message);

    int DrinkRemaining() const { return drinkRemaining_; }
    bool DrinkOneClick() const { return drinkOneClick_; }

  private:
    void OnEnter();
    void OnDrink(const RECVSTRCT& message);
    void OnRound(const RECVSTRCT& message);
    void OnOneClick(const RECVSTRCT& message);
    void OnRecruit(const RECVSTRCT& message);
    // The tavern level chosen on the page ("duijiu"."type"), as the request body.
    std::string LevelBody() const;

    ActivityContext context_;
    int drinkRemaining_ = 0;
    bool drinkOneClick_ = false;
};

}  // namespace wz3
