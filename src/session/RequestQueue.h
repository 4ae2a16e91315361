#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "session/SessionRecords.h"

namespace wz3 {

// A session's three message lists: requests not yet handed to the bridge
// (pending), requests handed over and not yet answered (awaiting), and
// received messages not yet dispatched. Requesters on any thread queue into
// it, the receive and bridge threads append messages, the pump takes from it;
// each list has its own lock, held only for the list operation itself.
class RequestQueue {
  public:
    static constexpr int kMaxSentPerPass = 51;
    static constexpr int kMaxSentPerServerSecond = 11;
    static constexpr int kMaxDispatchedPerPass = 51;
    static constexpr int64_t kAwaitLimitMs = 45000;

    // Queues a request due at `dueTick`. Without `allowDuplicate`, a pending
    // record of the same module and action is overwritten in place (body, tag
    // and due tick) and keeps its place in the queue.
    void Queue(int32_t module, int32_t action, std::string body, std::string tag, int64_t dueTick,
               bool allowDuplicate);
    // Removes every pending record of that module and action.
    void Drop(int32_t module, int32_t action);
    // Removes every pending record of that module.
    void DropModule(int32_t module);
    // Empties all three lists (login reset, disconnect).
    void Clear();

    // The send pass's choice: walking the pending list from its head, the due
    // records (later ones keep their place), at most 51, and no more than 11
    // in the server-clock second `serverSec`. They leave the pending list.
    std::vector<SENDSTRCT> TakeDue(int64_t now, int64_t serverSec);
    // True while the second `serverSec` has had its 11 requests.
    bool RateSpent(int64_t serverSec) const;
    // Puts a record handed to the bridge at `now` on the awaiting list.
    void Await(SENDSTRCT record, int64_t now);
    // Forgets awaiting records handed over 45 s or more before `now`.
    void Expire(int64_t now);

    void EnqueueReceived(RECVSTRCT message);
    // Takes the oldest received message and, when an awaiting request has the
    // same module and action, the oldest such: its body and tag go with the
    // message and it leaves the awaiting list.
    std::optional<RECVSTRCT> TakeReceived();

    std::optional<int64_t> EarliestPending() const;
    bool HasReceived() const;

    std::vector<SENDSTRCT> Pending() const;
    std::vector<SENDSTRCT> Awaiting() const;
    size_t AwaitingCount() const;
    size_t ReceivedCount() const;

  private:
    mutable std::mutex pendingMutex_;
    std::vector<SENDSTRCT> pending_;
    int64_t rateSecond_ = INT64_MIN;
    int sentInSecond_ = 0;

    mutable std::mutex awaitingMutex_;
    std::deque<SENDSTRCT> awaiting_;

    mutable std::mutex receivedMutex_;
    std::deque<RECVSTRCT> received_;
};

}  // namespace wz3
