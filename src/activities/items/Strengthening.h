#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// A piece of equipment that can be strengthened: worn by a hero, or lying in
// the bag ("背包").
struct EquipmentRow {
    double id = 0;
    std::string holder;  // the hero's name, or "背包"
    bool worn = false;
    Json::Value item;  // the cached record ("baseId", "enhance", ...)
    int32_t Enhance() const;
};

// Equipment strengthening and sealing (game module 20): timer 19 strengthens,
// one step at a time, the equipment of the strengthening page's list
// ("qianghua"."list", entries {"id", "lv"}) up to its level (never above the
// player's) while the silver lasts, or any equipment while runs were asked
// for (`RequestRuns`); timer 53 seals ("封灵") every three hours while
// "other"."FL" is on.
class Strengthening final {
  public:
    static constexpr int64_t kOffMs = 1000;
    static constexpr int64_t kPassMs = 20000;
    static constexpr int64_t kFailedMs = 60000;
    static constexpr int64_t kSealAgainMs = 10800000;
    static constexpr int64_t kSealOffMs = 10000;

    explicit Strengthening(ActivityContext context);

    // Every piece of equipment, worn ones first (by hero), then the bag's.
    std::vector<EquipmentRow> Rows() const;
    // Strengthening runs the account should make whatever the list says (a
    // task asks for them); the job looks at once.
    void RequestRuns(int32_t runs);
    int32_t RunsRequested() const { return enhanceRuns_; }

    // Timer 19.
    void Step();
    // Timer 53.
    void Seal();
    // Module 20: the strengthening (1) and sealing (17) replies.
    void Handle(const RECVSTRCT& message);

  private:
    const EquipmentRow* Choose(const std::vector<EquipmentRow>& rows, bool listedOnly) const;
    void OnStrengthened(const RECVSTRCT& message);
    void OnSealed(const RECVSTRCT& message);
    std::string HeroName(const Json::Value& heroId) const;
    // Sets the cached record's "enhance" (worn or in the bag).
    void StoreLevel(const Json::Value& id, const Json::Value& level);

    ActivityContext context_;
    int32_t enhanceRuns_ = 0;
};

}  // namespace wz3
