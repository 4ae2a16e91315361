#pragma once

#include <json/value.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/drift/DriftNews.h"

namespace wz3 {

// How a message departed from what the program reads of it.
enum class DriftKind {
    Unhandled,      // no handler takes messages of its module
    MissingMember,  // a member the handler reads is absent
    WrongType,      // a member the handler reads holds another kind of value
};

// One departure found while handling one message.
struct DriftFinding {
    DriftKind kind = DriftKind::Unhandled;
    // Unhandled: the message's shape; otherwise the member's path, "a.b",
    // with "[]" for the elements of an array.
    std::string what;
    Json::ValueType expected = Json::nullValue;  // WrongType only
    Json::ValueType got = Json::nullValue;       // WrongType only
};

// One row of the drift list: a code and a shape, how often and when.
struct DriftEntry {
    std::string code;  // "64_2"
    DriftFinding finding;
    uint64_t count = 0;
    // Server time "%m-%d %H:%M:%S", as the account log writes it.
    std::string firstSeen;
    std::string lastSeen;
    std::string firstAccount;
};

// What the shape-change listener is told: a reply the program had handled
// before came in a shape it had not seen.
struct DriftNotice {
    std::string account;
    std::string code;
    std::string description;
};
using DriftListener = std::function<void(const DriftNotice&)>;

// The text of a finding as the debug page and the notices show it.
std::string DescribeFinding(const DriftFinding& finding);
// The name of a kind of JSON value as the debug page shows it.
const char* ValueKindName(Json::ValueType type);

// The departures of the game's messages from what the program reads of them,
// counted per code and shape for the whole process (every account of one
// instance adds to the same rows). A hostile or broken server could send
// endless new shapes: past kMaxShapes rows new shapes are only counted.
//
// Threads: every pump records here; the window reads. The codes handled so
// far are kept in a lock-free table so that a message without findings takes
// no lock.
class ProtocolDrift {
  public:
    static constexpr size_t kMaxShapes = 512;
    static constexpr size_t kKnownCodeSlots = 4096;

    ProtocolDrift();

    // The shape-change listener; set before any session runs.
    void SetListener(DriftListener listener) { listener_ = std::move(listener); }

    // Notes one handled message of a code, `clean` when its handler found
    // everything it read; true when an earlier message of the code was clean.
    bool NoteHandled(int32_t module, int32_t action, bool clean);

    // Counts one message's findings (each once per message). A new missing
    // member or wrong type in a code that had come clean before tells the
    // listener, after the lock is let go: a reply the program read whole
    // has changed. (Codes whose handlers always miss something, such as an
    // acknowledgement without the "content" its handler looks at, are
    // listed but never told.)
    DriftNews Record(std::string_view account, int32_t module, int32_t action,
                     std::span<const DriftFinding> findings, std::string_view seenAt,
                     bool cleanBefore);

    // The rows in the order they first appeared.
    std::vector<DriftEntry> Entries() const;
    // Findings of shapes that found the list full.
    uint64_t Overflow() const;
    // Changes with every recorded finding (the page refills when it moves).
    uint64_t Version() const { return version_.load(std::memory_order_relaxed); }

  private:
    DriftListener listener_;
    std::array<std::atomic<uint64_t>, kKnownCodeSlots> known_;
    // Whether a message of the code in the same slot of known_ came clean.
    std::array<std::atomic<bool>, kKnownCodeSlots> clean_;
    std::atomic<uint64_t> version_ = 0;

    mutable std::mutex mutex_;
    // Row key -> place in rows_.
    std::map<std::string, size_t, std::less<>> index_;
    std::vector<DriftEntry> rows_;
    uint64_t overflow_ = 0;
};

}  // namespace wz3
