#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/JsonReadWatch.h"
#include "session/drift/ProtocolDrift.h"

namespace wz3 {

// Watches the reads of one message while its handler runs: the message's
// parsed bodies (the replies made from it) are its roots, and a read that
// comes up empty or finds another kind of value under one of them becomes a
// finding named by the member's path. Reads of anything else (settings, the
// player state, copies) are passed over.
//
// The work happens only on such a read: finding the path walks the roots,
// bounded per message, so a large broken message cannot make a handler slow.
class DispatchWatch final : public JsonReadWatch {
  public:
    static constexpr size_t kMaxRoots = 4;
    static constexpr size_t kMaxFindings = 16;
    static constexpr size_t kMaxPathBytes = 120;

    DispatchWatch() = default;
    ~DispatchWatch() = default;

    void Missing(const Json::Value& holder, const char* member) override;
    void WrongType(const Json::Value& value, Json::ValueType expected) override;
    void WatchRoot(const Json::Value& root) override;
    void ForgetRoot(const Json::Value& root) override;

    // Each distinct finding once, in the order they were made.
    const std::vector<DriftFinding>& Findings() const { return findings_; }

  private:
    // The path of `node` under a watched root ("" for a root itself); false
    // when it belongs to none of them.
    bool PathOf(const Json::Value& node, std::string& path) const;
    void Add(DriftFinding finding);

    std::array<const Json::Value*, kMaxRoots> roots_{};
    std::vector<DriftFinding> findings_;
    size_t searches_ = 0;
};

}  // namespace wz3
