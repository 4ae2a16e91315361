/*
 * Moves requests and replies through three lists, each with its own lock. Queue, Drop and
 * DropModule edit the pending list. TakeDue removes due requests under a per-pass cap and a
 * per-server-second cap, and the caller hands each one to Await once it has been sent. Expire ages
 * out awaiting records, and TakeReceived pairs each received message with the oldest awaiting
 * request of the same module and action.
 */
#include "session/RequestQueue.h"

#include <algorithm>

namespace wz3 {

void RequestQueue::Queue(int32_t module, int32_t action, std::string body, std::string tag,
                         int64_t dueTick, bool allowDuplicate) {
    std::lock_guard lock(pendingMutex_);
    // Only the first matching record is updated, so duplicates left by earlier allowDuplicate
    // calls stay as they are.
    if (!allowDuplicate) {
        for (SENDSTRCT& record : pending_) {
            if (record.module == module && record.action == action) {
                record.body = std::move(body);
                record.tag = std::move(tag);
                record.dueTick = dueTick;
                return;
            }
        }
    }
    pending_.push_back({action, module, std::move(body), std::move(tag), dueTick});
}

void RequestQueue::Drop(int32_t module, int32_t action) {
    std::lock_guard lock(pendingMutex_);
    std::erase_if(pending_,
                  [&](const SENDSTRCT& r) { return r.module == module && r.action == action; });
}

void RequestQueue::DropModule(int32_t module) {
    std::lock_guard lock(pendingMutex_);
    std::erase_if(pending_, [&](const SENDSTRCT& r) { return r.module == module; });
}

void RequestQueue::Clear() {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.clear();
    }
    {
        std::lock_guard lock(awaitingMutex_);
        awaiting_.clear();
    }
    std::lock_guard lock(receivedMutex_);
    received_.clear();
}

std::vector<SENDSTRCT> RequestQueue::TakeDue(int64_t now, int64_t serverSec) {
    std::vector<SENDSTRCT> taken;
    std::lock_guard lock(pendingMutex_);
    // The counter is reset lazily: 11 sent in second 100, then a call for second 101, sets
    // sentInSecond_ back to 0.
    if (serverSec != rateSecond_) rateSecond_ = serverSec, sentInSecond_ = 0;
    const bool anyDue = std::any_of(pending_.begin(), pending_.end(),
                                    [&](const SENDSTRCT& r) { return r.dueTick <= now; });
    // Returns before building the leaves mask when nothing is due.
    if (!anyDue) return taken;
    std::vector<bool> leaves(pending_.size(), false);
    for (size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].dueTick > now) continue;
        // Both limits stop the walk rather than skip a record. With 60 due in a fresh second, the
        // per-second limit of 11 ends it first.
        if (int(taken.size()) >= kMaxSentPerPass) break;
        if (sentInSecond_ >= kMaxSentPerServerSecond) break;
        ++sentInSecond_;
        taken.push_back(std::move(pending_[i]));
        leaves[i] = true;
    }
    if (!taken.empty()) {
        size_t i = 0;
        // Relies on the predicate being called once per element, front to back, so that i follows
        // the same indices as the leaves mask.
        std::erase_if(pending_, [&](const SENDSTRCT&) { return leaves[i++]; });
    }
    return taken;
}

bool RequestQueue::RateSpent(int64_t serverSec) const {
    std::lock_guard lock(pendingMutex_);
    // A different second counts as not spent, because TakeDue only resets the counter when it sees
    // a new second.
    return serverSec == rateSecond_ && sentInSecond_ >= kMaxSentPerServerSecond;
}

void RequestQueue::Await(SENDSTRCT record, int64_t now) {
    // dueTick is reused as the time of handover, which Expire measures from.
    record.dueTick = now;
    std::lock_guard lock(awaitingMutex_);
    awaiting_.push_back(std::move(record));
}

void RequestQueue::Expire(int64_t now) {
    std::lock_guard lock(awaitingMutex_);
    // For example, a record handed over at 10,000 is forgotten by any call with now at 55,000 or
    // later.
    std::erase_if(awaiting_, [&](const SENDSTRCT& r) { return now - r.dueTick >= kAwaitLimitMs; });
}

void RequestQueue::EnqueueReceived(RECVSTRCT message) {
    std::lock_guard lock(receivedMutex_);
    received_.push_back(std::move(message));
}

std::optional<RECVSTRCT> RequestQueue::TakeReceived() {
    std::optional<RECVSTRCT> message;
    {
        std::lock_guard lock(receivedMutex_);
        if (received_.empty()) return std::nullopt;
        message = std::move(received_.front());
        received_.pop_front();
    }
    // The received lock is released before this one is taken, so the two locks are never held
    // together.
    std::lock_guard lock(awaitingMutex_);
    auto match = std::find_if(awaiting_.begin(), awaiting_.end(), [&](const SENDSTRCT& r) {
        return r.module == message->module && r.action == message->action;
    });
    if (match != awaiting_.end()) {
        message->requestBody = std::move(match->body);
        message->requestTag = std::move(match->tag);
        awaiting_.erase(match);
    }
    return message;
}

// Returns nullopt on an empty list. Records already due count too, so the result may lie in the
// past.
std::optional<int64_t> RequestQueue::EarliestPending() const {
    std::lock_guard lock(pendingMutex_);
    std::optional<int64_t> earliest;
    for (const SENDSTRCT& r : pending_) {
        if (!earliest || r.dueTick < *earliest) earliest = r.dueTick;
    }
    return earliest;
}

bool RequestQueue::HasReceived() const {
    std::lock_guard lock(receivedMutex_);
    return !received_.empty();
}

std::vector<SENDSTRCT> RequestQueue::Pending() const {
    std::lock_guard lock(pendingMutex_);
    return pending_;
}

std::vector<SENDSTRCT> RequestQueue::Awaiting() const {
    std::lock_guard lock(awaitingMutex_);
    return {awaiting_.begin(), awaiting_.end()};
}

size_t RequestQueue::AwaitingCount() const {
    std::lock_guard lock(awaitingMutex_);
    return awaiting_.size();
}

size_t RequestQueue::ReceivedCount() const {
    std::lock_guard lock(receivedMutex_);
    return received_.size();
}

}  // namespace wz3
