/*
 * Keeps a locked list of member renames and applies the ones that match a message's module and
 * action to its JSON body. The body is parsed only when some rename matches, and it is rewritten
 * only when a rename took effect.
 */
#include "world/ReplyRenames.h"

#include <json/value.h>

#include <string_view>

#include "protocol/Json.h"

namespace wz3::sim {

namespace {

// Renames the member at the end of `path` when every object on the way is
// there; false when the body has no such member.
bool RenameAt(Json::Value& root, std::string_view path, const std::string& to) {
    // Walks the dotted path one step at a time. With no dot the loop is skipped and the member
    // sits in `root` itself; for example, "content.point" steps into "content" and renames "point"
    // there.
    Json::Value* holder = &root;
    for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
        const std::string step(path.substr(0, dot));
        if (!holder->isObject() || !holder->isMember(step)) return false;
        holder = &(*holder)[step];
        path.remove_prefix(dot + 1);
    }
    const std::string name(path);
    if (!holder->isObject() || !holder->isMember(name)) return false;
    Json::Value moved;
    // The value is moved out and stored under `to` in the same object, so an existing member named
    // `to` is overwritten.
    holder->removeMember(name, &moved);
    (*holder)[to] = std::move(moved);
    return true;
}

}  // namespace

bool ReplyRenames::Add(Rename rename) {
    if (rename.member.empty() || rename.to.empty()) return false;
    // The lock keeps Add, Clear and Apply from touching the list at the same time.
    std::lock_guard lock(mutex_);
    renames_.push_back(std::move(rename));
    return true;
}

void ReplyRenames::Clear() {
    std::lock_guard lock(mutex_);
    renames_.clear();
}

void ReplyRenames::Apply(WireMessage& message) const {
    std::lock_guard lock(mutex_);
    bool parsed = false;
    bool changed = false;
    Json::Value body;
    // Renames run in the order they were added, so a later one can rename a member that an earlier
    // one produced.
    for (const Rename& r : renames_) {
        if (r.code.module != message.module || r.code.action != message.action) continue;
        if (!parsed) {
            body = ParseJson(message.body);
            parsed = true;
        }
        changed |= RenameAt(body, r.member, r.to);
    }
    // A body that no rename changed keeps its original bytes rather than a re-serialised copy.
    if (changed) message.body = JsonCompact(body);
}

}  // namespace wz3::sim
