#include "protocol/SharedMemberNames.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace wz3 {

namespace {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// The names, never freed: an object may refer to one for the life of the
// process. Their bytes lie back to back in blocks that never move, so that a
// name already shared is known by where it lies, without a look-up.
class NamePool {
  public:
    static constexpr size_t kBlockBytes = 64 * 1024;

    // The pool's copy of `name`, added when there is room; null when the pool
    // does not take it.
    const char* Shared(std::string_view name) {
        if (auto found = names_.find(name); found != names_.end()) return found->data();
        if (name.size() > kMaxSharedNameBytes || names_.size() >= kMaxSharedNames ||
            name.find('\0') != std::string_view::npos)
            return nullptr;
        if (blocks_.empty() || used_ + name.size() + 1 > kBlockBytes) {
            blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
            used_ = 0;
        }
        char* copy = blocks_.back().get() + used_;
        name.copy(copy, name.size());
        copy[name.size()] = '\0';
        used_ += name.size() + 1;
        names_.emplace(copy, name.size());
        return copy;
    }

    // True when `bytes` is one of the pool's names.
    bool Holds(const char* bytes) const {
        for (const auto& block : blocks_) {
            if (std::less_equal<const char*>()(block.get(), bytes) &&
                std::less<const char*>()(bytes, block.get() + kBlockBytes))
                return true;
        }
        return false;
    }

    std::mutex& mutex() { return mutex_; }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;
    std::unordered_set<std::string_view, NameHash, std::equal_to<>> names_;
};

NamePool& Pool() {
    static NamePool* pool = new NamePool;  // outlives every value that refers to it
    return *pool;
}

std::string_view NameOf(const Json::Value::iterator& it, const char** start) {
    const char* end = nullptr;
    *start = it.memberName(&end);
    return {*start, size_t(end - *start)};
}

// True when every member name of `object` is the pool's (or one it does not
// take), so that rebuilding would change nothing.
bool NamesShared(Json::Value& object, NamePool& pool) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* start = nullptr;
        const std::string_view name = NameOf(it, &start);
        if (!pool.Holds(start) && pool.Shared(name)) return false;
    }
    return true;
}

void Rebuild(Json::Value& object, NamePool& pool) {
    Json::Value rebuilt(Json::objectValue);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* start = nullptr;
        const std::string_view name = NameOf(it, &start);
        const char* shared = pool.Shared(name);
        Json::Value& member = shared ? rebuilt[Json::StaticString(shared)]
                                     : rebuilt[std::string(name)];
        member = std::move(*it);
    }
    object = std::move(rebuilt);
}

void Share(Json::Value& value, NamePool& pool) {
    if (value.isArray()) {
        for (Json::Value& element : value) Share(element, pool);
        return;
    }
    if (!value.isObject()) return;
    if (!NamesShared(value, pool)) Rebuild(value, pool);
    for (Json::Value& member : value) Share(member, pool);
}

}  // namespace

void ShareMemberNames(Json::Value& value) {
    NamePool& pool = Pool();
    std::lock_guard lock(pool.mutex());
    Share(value, pool);
}

}  // namespace wz3
