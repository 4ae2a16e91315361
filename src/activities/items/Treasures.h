#pragma once

#include <cstdint>

#include "activities/common/ActivityContext.h"
#include "session/SessionRecords.h"

namespace wz3 {

// The treasure system (game module 42): smashing jars for treasures ("砸罐")
// as often as the treasure page asks, and decomposing the unwanted treasures
// of "baowu"."list" ("分解宝物"), which the day's start does too unless jars
// are being smashed.
class Treasures final {
  public:
    // The bag holds no more treasures than this.
    static constexpr int kTreasureLimit = 12;
    static constexpr int64_t kSmashDelayMs = 10;

    explicit Treasures(ActivityContext context);

    // Smashes jars `count` times at the stage "baowu"."type": one jar per
    // request with `mode` 1, ten otherwise.
    void SmashJars(int32_t count, int32_t mode);
    // "停止砸罐": the run ends with the next reply.
    void StopJars() { jarRemaining_ = 0; }
    int32_t JarsRemaining() const { return jarRemaining_; }
    // Sends "42_5" for every listed treasure that was never upgraded.
    void DecomposeTreasures();
    // The day's tidy-up: decomposes unless a jar run is under way.
    void TidyUp();

    // Module 42: decomposition (5) and jar (6) replies.
    void Handle(const RECVSTRCT& message);

  private:
    void JarStep();
    void OnJar(const RECVSTRCT& message);
    void OnDecomposed(const RECVSTRCT& message);

    ActivityContext context_;
    int32_t jarRemaining_ = 0;
    int32_t jarMode_ = 1;
};

}  // namespace wz3
