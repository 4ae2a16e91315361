#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "protocol/SessionLink.h"
#include "session/CMainWz3.h"

namespace wz3 {

// The live sessions by the owner id they use in bridge frames: what the
// bridge looks sessions up in. A session being used through WithSession stays
// alive until that use ends, even when it is removed meanwhile.
class SessionRegistry final : public SessionDirectory {
  public:
    // False when a session with that id is registered already.
    bool Add(std::shared_ptr<CMainWz3> session);
    // Takes the session out; the caller holds the last reference it returns.
    std::shared_ptr<CMainWz3> Remove(uint32_t sessionId);
    std::shared_ptr<CMainWz3> Find(uint32_t sessionId) const;

    void WithSession(uint32_t sessionId, const std::function<void(SessionLink&)>& use) override;

  private:
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, std::shared_ptr<CMainWz3>> sessions_;
};

}  // namespace wz3
