/*
 * Keeps turns in a vector in the order Enqueue gave their ticks, so TakeDue removes a prefix and
 * NextDue reads the front.
 */
#include "shell/app/LoginPacer.h"

#include <algorithm>

namespace wz3 {

std::optional<int64_t> LoginPacer::Enqueue(Turn turn, int64_t now, int64_t extraMs) {
    // A null session or one already waiting gets no turn and leaves nextTick_ unchanged.
    if (!turn.session || Waiting(*turn.session)) return std::nullopt;
    // Spacing 2000, nextTick_ 5000, now 3000, extra 500: the turn gets 5500 and the next may take
    // 7500; a negative extra counts as zero.
    const int64_t tick = std::max(now, nextTick_) + std::max<int64_t>(extraMs, 0);
    nextTick_ = tick + spacingMs_;
    queue_.push_back({tick, std::move(turn)});
    return tick;
}

std::vector<LoginPacer::Turn> LoginPacer::TakeDue(int64_t now) {
    std::vector<Turn> due;
    // Turns are queued in the order of their ticks.
    auto end = queue_.begin();
    while (end != queue_.end() && end->tick <= now) {
        due.push_back(std::move(end->turn));
        ++end;
    }
    queue_.erase(queue_.begin(), end);
    return due;
}

std::optional<int64_t> LoginPacer::NextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().tick;
}

bool LoginPacer::Waiting(const CMainWz3& session) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const Queued& q) { return q.turn.session.get() == &session; });
}

void LoginPacer::Forget(const CMainWz3& session) {
    std::erase_if(queue_, [&](const Queued& q) { return q.turn.session.get() == &session; });
}

}  // namespace wz3
