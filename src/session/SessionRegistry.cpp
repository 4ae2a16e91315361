#include "session/SessionRegistry.h"

namespace wz3 {

bool SessionRegistry::Add(std::shared_ptr<CMainWz3> session) {
    std::lock_guard lock(mutex_);
    return sessions_.emplace(session->SessionId(), std::move(session)).second;
}

std::shared_ptr<CMainWz3> SessionRegistry::Remove(uint32_t sessionId) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(sessionId);
    if (it == sessions_.end()) return nullptr;
    std::shared_ptr<CMainWz3> session = std::move(it->second);
    sessions_.erase(it);
    return session;
}

std::shared_ptr<CMainWz3> SessionRegistry::Find(uint32_t sessionId) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(sessionId);
    return it == sessions_.end() ? nullptr : it->second;
}

void SessionRegistry::WithSession(uint32_t sessionId,
                                  const std::function<void(SessionLink&)>& use) {
    // Used outside the lock: a use may take long (a send on the game socket)
    // and must not hold up other sessions' lookups.
    if (std::shared_ptr<CMainWz3> session = Find(sessionId)) use(*session);
}

}  // namespace wz3
