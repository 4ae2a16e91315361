#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wz3 {

// The members of one activity group across the sessions of this process, by
// the game server their account plays on ("info"."server"), behind one lock
// that all of them share: what lets a group hand what it learned to the same
// group of the other accounts on its server (the world boss's monster list).
// A group keeps the process's one instance through ProcessContext::Shared and
// holds the Membership it joined with as its last field, so that it leaves
// before anything else of the group goes.
template <typename Member>
class GameServerPeers {
  public:
    // Leaves when it goes (with its group, before the rest of its session).
    class Membership {
      public:
        Membership() = default;
        Membership(Membership&& other) noexcept
            : peers_(std::exchange(other.peers_, nullptr)), member_(other.member_) {}
        Membership& operator=(Membership&& other) noexcept {
            Leave();
            peers_ = std::exchange(other.peers_, nullptr);
            member_ = other.member_;
            return *this;
        }
        ~Membership() { Leave(); }

      private:
        friend class GameServerPeers;
        Membership(GameServerPeers* peers, Member* member) : peers_(peers), member_(member) {}
        void Leave() {
            if (peers_) peers_->Remove(member_);
            peers_ = nullptr;
        }

        GameServerPeers* peers_ = nullptr;
        Member* member_ = nullptr;
    };

    [[nodiscard]] Membership Join(std::string server, Member& member) {
        std::lock_guard lock(mutex_);
        members_.emplace_back(std::move(server), &member);
        return Membership(this, &member);
    }

    // Runs `visit` for every other member on `member`'s server, holding the
    // lock: no member joins or leaves meanwhile, and no other visit runs.
    void ForEachPeer(const Member& member, const std::function<void(Member&)>& visit) {
        std::lock_guard lock(mutex_);
        const auto self = std::find_if(members_.begin(), members_.end(),
                                       [&](const auto& entry) { return entry.second == &member; });
        if (self == members_.end()) return;
        for (const auto& [server, peer] : members_) {
            if (peer != &member && server == self->first) visit(*peer);
        }
    }

    // Runs `use` holding the same lock: how a member reads what a peer's
    // visit left in it, never overlapping a visit.
    template <typename Use>
    decltype(auto) WithLock(Use&& use) {
        std::lock_guard lock(mutex_);
        return use();
    }

  private:
    void Remove(Member* member) {
        std::lock_guard lock(mutex_);
        std::erase_if(members_, [&](const auto& entry) { return entry.second == member; });
    }

    std::mutex mutex_;
    std::vector<std::pair<std::string, Member*>> members_;
};

}  // namespace wz3
