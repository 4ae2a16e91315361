/*
 * Turns reads that miss or find the wrong kind of value into findings named by their path under a
 * watched root. A missed read calls Missing or WrongType, which look up the value's path by
 * walking up to four registered roots. Only then is a finding bounded and deduplicated in Add.
 * searches_ caps how many such walks this watch object does, whatever their outcome.
 */
#include "session/drift/DispatchWatch.h"

#include <algorithm>

#include "session/drift/MessageShape.h"

namespace wz3 {

namespace {

// Deeper than any reply the handlers read; a deeper node is not looked for.
constexpr int kMaxSearchDepth = 32;
// Searches per message: after these the message's reads go unwatched.
constexpr size_t kMaxSearches = 64;

bool Find(const Json::Value& at, const Json::Value& node, int depth, std::string& path) {
    // Matches by address, not by value, so only the very node the handler read is found, never an
    // equal copy.
    if (&at == &node) return true;
    if (depth == 0 || !(at.isObject() || at.isArray())) return false;
    const size_t mark = path.size();
    for (auto it = at.begin(); it != at.end(); ++it) {
        if (at.isObject()) {
            // Object members join with '.', array elements add "[]": node b in {"a":[{"b":1}]} is
            // found as "a[].b".
            if (mark > 0) path += '.';
            path += it.name();
        } else {
            path += "[]";
        }
        if (Find(*it, node, depth - 1, path)) return true;
        // Undoes this member's addition before trying the next sibling.
        path.resize(mark);
    }
    return false;
}

}  // namespace

void DispatchWatch::WatchRoot(const Json::Value& root) {
    for (const Json::Value*& slot : roots_) {
        if (!slot) {
            // Takes the first free slot; with all four slots taken, the root is not watched and
            // its reads go unreported.
            slot = &root;
            return;
        }
    }
}

void DispatchWatch::ForgetRoot(const Json::Value& root) {
    for (const Json::Value*& slot : roots_) {
        // Clears every slot holding this root, so a root registered twice is fully forgotten.
        if (slot == &root) slot = nullptr;
    }
}

bool DispatchWatch::PathOf(const Json::Value& node, std::string& path) const {
    for (const Json::Value* root : roots_) {
        path.clear();
        if (root && Find(*root, node, kMaxSearchDepth, path)) return true;
    }
    return false;
}

void DispatchWatch::Missing(const Json::Value& holder, const char* member) {
    if (searches_ >= kMaxSearches || findings_.size() >= kMaxFindings) return;
    // The search is counted even if it finds nothing, so reads outside any root also use up the
    // budget.
    ++searches_;
    std::string path;
    if (!PathOf(holder, path)) return;
    // A null holder is treated like an object with the member absent; any other non-object means
    // the holder changed kind.
    if (!holder.isObject() && !holder.isNull()) {
        // Reading a member of a number, a text or an array: the holder
        // itself changed kind.
        Add({DriftKind::WrongType, path.empty() ? "(整体)" : path, Json::objectValue,
             holder.type()});
        return;
    }
    if (!path.empty()) path += '.';
    path += member;
    Add({DriftKind::MissingMember, std::move(path)});
}

void DispatchWatch::WrongType(const Json::Value& value, Json::ValueType expected) {
    if (searches_ >= kMaxSearches || findings_.size() >= kMaxFindings) return;
    ++searches_;
    std::string path;
    if (!PathOf(value, path)) return;
    Add({DriftKind::WrongType, path.empty() ? "(整体)" : path, expected, value.type()});
}

void DispatchWatch::Add(DriftFinding finding) {
    // Bounding happens before the comparison, so two long paths that differ only past the cut
    // count as one finding.
    finding.what = BoundedText(finding.what, kMaxPathBytes);
    const bool seen = std::any_of(findings_.begin(), findings_.end(), [&](const DriftFinding& f) {
        return f.kind == finding.kind && f.what == finding.what && f.expected == finding.expected &&
               f.got == finding.got;
    });
    if (!seen) findings_.push_back(std::move(finding));
}

}  // namespace wz3
