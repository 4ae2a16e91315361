/*
 * Keeps the process-wide drift list and the table of handled codes. NoteHandled uses only atomics:
 * each code claims a slot in known_ by open addressing, and clean_ in the same slot remembers
 * whether any message of that code was clean. Record takes the mutex, adds or updates one row per
 * finding and collects notices, then calls the listener after unlocking. Entries and Overflow read
 * under the same mutex.
 */
#include "session/drift/ProtocolDrift.h"

#include "protocol/CommandCode.h"
#include "protocol/Format.h"

namespace wz3 {

namespace {

constexpr uint64_t kEmptySlot = ~uint64_t(0);
// A code that finds no free slot this close to its own is never marked: its
// shape changes are still listed, only not told.
constexpr size_t kMaxProbes = 32;

// The module fills the high 32 bits and the action the low 32; the cast through uint32_t keeps
// negative values from spreading into the high half.
uint64_t CodeKey(int32_t module, int32_t action) {
    return (uint64_t(uint32_t(module)) << 32) | uint32_t(action);
}

std::string RowKey(const std::string& code, const DriftFinding& f) {
    std::string key = code;
    // The separator keeps the code from running into the kind characters; each enum then becomes
    // one character offset from '0'.
    key += '\x1f';
    key += char('0' + int(f.kind));
    key += char('0' + int(f.expected));
    key += char('0' + int(f.got));
    key += f.what;
    return key;
}

}  // namespace

const char* ValueKindName(Json::ValueType type) {
    switch (type) {
        case Json::nullValue:
            return "空值";
        case Json::intValue:
        // The three numeric kinds share one name.
        case Json::uintValue:
        case Json::realValue:
            return "数字";
        case Json::stringValue:
            return "文本";
        case Json::booleanValue:
            return "真假";
        case Json::arrayValue:
            return "数组";
        case Json::objectValue:
            return "对象";
    }
    return "?";
}

std::string DescribeFinding(const DriftFinding& finding) {
    switch (finding.kind) {
        case DriftKind::Unhandled:
            return "未处理 " + finding.what;
        case DriftKind::MissingMember:
            return Format("缺少成员 \"%s\"", finding.what);
        case DriftKind::WrongType:
            return Format("类型不符 \"%s\" 应为%s 实为%s", finding.what,
                          ValueKindName(finding.expected), ValueKindName(finding.got));
    }
    return finding.what;
}

ProtocolDrift::ProtocolDrift() {
    for (auto& slot : known_) slot.store(kEmptySlot, std::memory_order_relaxed);
    for (auto& seen : clean_) seen.store(false, std::memory_order_relaxed);
}

bool ProtocolDrift::NoteHandled(int32_t module, int32_t action, bool clean) {
    const uint64_t key = CodeKey(module, action);
    // The product's top 12 bits give a start from 0 to 4095, which is already within
    // kKnownCodeSlots.
    const size_t start = size_t((key * 0x9E3779B97F4A7C15ull) >> 52) % kKnownCodeSlots;
    for (size_t probe = 0; probe < kMaxProbes; ++probe) {
        const size_t at = (start + probe) % kKnownCodeSlots;
        std::atomic<uint64_t>& slot = known_[at];
        uint64_t held = slot.load(std::memory_order_acquire);
        // Claims an empty slot; when the exchange fails, the slot is checked below against this
        // key like any other slot.
        if (held == kEmptySlot && !slot.compare_exchange_strong(held, key)) {
            // Another pump took the slot first: its code is `held` now.
        }
        // A slot held by another code moves the probe on; after kMaxProbes misses the code is
        // never marked and NoteHandled returns false.
        if (slot.load(std::memory_order_acquire) != key) continue;
        const bool before = clean_[at].load(std::memory_order_relaxed);
        // Cleanness only ever goes from false to true. The value returned is the state before this
        // message, so a code's first clean message still returns false.
        if (clean && !before) clean_[at].store(true, std::memory_order_relaxed);
        return before;
    }
    return false;
}

DriftNews ProtocolDrift::Record(std::string_view account, int32_t module, int32_t action,
                                std::span<const DriftFinding> findings, std::string_view seenAt,
                                bool cleanBefore) {
    DriftNews news;
    // No findings means no lock, no version change and zero news.
    if (findings.empty()) return news;
    const std::string code = FormatCode(module, action);
    std::vector<DriftNotice> notices;
    {
        std::lock_guard lock(mutex_);
        for (const DriftFinding& finding : findings) {
            const std::string key = RowKey(code, finding);
            if (auto found = index_.find(key); found != index_.end()) {
                DriftEntry& row = rows_[found->second];
                // A known row only counts and moves lastSeen; its news and notice were given when
                // it first appeared.
                ++row.count;
                row.lastSeen = seenAt;
                continue;
            }
            if (rows_.size() >= kMaxShapes) {
                // A full list still counts the finding in overflow_, but it gets no row, news or
                // notice.
                ++overflow_;
                continue;
            }
            index_.emplace(key, rows_.size());
            rows_.push_back(
                {code, finding, 1, std::string(seenAt), std::string(seenAt), std::string(account)});
            switch (finding.kind) {
                case DriftKind::Unhandled:
                    ++news.unhandled;
                    break;
                case DriftKind::MissingMember:
                    ++news.missing;
                    break;
                case DriftKind::WrongType:
                    ++news.wrongType;
                    break;
            }
            // A member that goes missing or changes kind in a reply the
            // program has read whole before is the usual first sign that
            // the game was updated.
            if (cleanBefore && finding.kind != DriftKind::Unhandled)
                notices.push_back({std::string(account), code, DescribeFinding(finding)});
        }
        // Bumped once per call that had findings, even when each went to overflow.
        version_.fetch_add(1, std::memory_order_relaxed);
    }
    if (listener_) {
        // Called outside the lock, so a listener that reads Entries does not deadlock on the
        // mutex.
        for (const DriftNotice& notice : notices) listener_(notice);
    }
    return news;
}

std::vector<DriftEntry> ProtocolDrift::Entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers can read it while pumps go on recording.
    return rows_;
}

uint64_t ProtocolDrift::Overflow() const {
    std::lock_guard lock(mutex_);
    return overflow_;
}

}  // namespace wz3
